# Runs one soak: RUNNER --headless --soak SECONDS --seed SEED. The last output
# line (the summary, or the fail line) goes to SUMMARY; a non-zero exit fails
# the test and prints the output.
file(REMOVE ${SUMMARY})
execute_process(COMMAND ${RUNNER} --headless --soak ${SECONDS} --seed ${SEED}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(STRIP "${out}" out)
string(REGEX REPLACE ".*\n" "" last "${out}")
file(WRITE ${SUMMARY} "${last}\n")
message("${last}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "soak seed ${SEED} exited with ${status}\n${out}\n${err}")
endif()
