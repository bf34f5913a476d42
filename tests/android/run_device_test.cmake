# The device test: the runner draws the script's pictures, then the JVM plays
# the same script through the JNI library on an emulated GL surface and
# compares what it shows with them.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/screens ${WORK}/data)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LANG=C LC_ALL= LC_MESSAGES=
                        ${RUNNER} --headless --script ${SCRIPT}
                WORKING_DIRECTORY ${WORK}/screens RESULT_VARIABLE status OUTPUT_FILE ${WORK}/runner.jsonl)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "FAIL: the runner exited with ${status}; see ${WORK}/runner.jsonl")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LANG=C LC_ALL= LC_MESSAGES=
                        ${JAVA} -Xcheck:jni -cp ${CLASSES} org.tidytot.home.DeviceDrawingTest
                        ${LIBRARY} ${SURFACE_LIBRARY} ${SCRIPT} ${WORK}/screens ${WORK}/data ${MIN_MATCH}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "FAIL: the device test exited with ${status}")
endif()
