# Runs one or more scenario scripts in order with a shared, fresh settings file.
# Fails on the first script whose runner exit status is not 0, showing its output.
string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(script ${SCRIPTS})
  get_filename_component(name ${script} NAME)
  execute_process(COMMAND ${RUNNER} --headless --script ${script} --settings ${WORK}/settings
                  OUTPUT_FILE ${WORK}/${name}.jsonl ERROR_FILE ${WORK}/${name}.stderr
                  RESULT_VARIABLE status WORKING_DIRECTORY ${WORK})
  if(NOT status EQUAL 0)
    file(READ ${WORK}/${name}.jsonl out)
    string(LENGTH "${out}" length)
    if(length GREATER 6000)
      math(EXPR start "${length} - 6000")
      string(SUBSTRING "${out}" ${start} 6000 out)
    endif()
    file(READ ${WORK}/${name}.stderr err)
    message(FATAL_ERROR "${name}: exit status ${status}\n...${out}\n${err}")
  endif()
endforeach()
