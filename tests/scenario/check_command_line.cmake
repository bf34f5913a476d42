# The program's command line: --help prints the usage on standard output and
# exits 0; an unknown option prints it on standard error and exits 2. And the
# README names every option main.cpp parses and every environment variable
# the program's code reads.
#   cmake -DRUNNER=tidytot -DSOURCE=<source tree> -P check_command_line.cmake
execute_process(COMMAND ${RUNNER} --help RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "^usage: tidytot" OR NOT err STREQUAL "")
  message(FATAL_ERROR "--help: status ${status}, output:\n${out}\nerrors:\n${err}")
endif()
execute_process(COMMAND ${RUNNER} --no-such-option RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "unknown option --no-such-option\nusage: tidytot")
  message(FATAL_ERROR "an unknown option: status ${status}, errors:\n${err}")
endif()

file(READ ${SOURCE}/README.md readme)
file(READ ${SOURCE}/desktop/main.cpp main)
string(REGEX MATCHALL "arg == \"--[a-z-]+\"" options "${main}")
set(missing "")
foreach(option ${options})
  string(REGEX REPLACE "arg == \"(--[a-z-]+)\"" "\\1" option "${option}")
  string(FIND "${readme}" "`${option}" at)
  if(at EQUAL -1)
    list(APPEND missing ${option})
  endif()
endforeach()
file(GLOB_RECURSE code ${SOURCE}/app/*.cpp ${SOURCE}/engine/*.cpp ${SOURCE}/desktop/*.cpp)
foreach(file ${code})
  file(READ ${file} text)
  string(REGEX MATCHALL "getenv\\(\"[A-Z_]+\"\\)|\"(LC_[A-Z]+|LANG)\"" names "${text}")
  foreach(name ${names})
    string(REGEX REPLACE "getenv|[\"()]" "" name "${name}")
    string(FIND "${readme}" "`${name}`" at)
    if(at EQUAL -1)
      list(APPEND missing ${name})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES missing)
if(missing)
  message(FATAL_ERROR "README.md does not name: ${missing}")
endif()
