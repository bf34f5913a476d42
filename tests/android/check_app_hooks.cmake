# Fails unless the app's hooks class declares every static method the game
# calls on the host, with the same types: the JVM test host (HOST_CLASSES, its
# methods read with javap from CLASSES) receives those calls in the JVM
# tests, and a hook missing from the app would be skipped on a device.
#   cmake -DJAVAP=javap -DCLASSES=dir -DHOST_CLASSES=a.B,a.C -DHOOKS=Hooks.java -P check_app_hooks.cmake
cmake_minimum_required(VERSION 3.25)

# "name(type,type)result" with java.lang types written in full.
function(method_key result name params out)
  set(types "")
  string(REPLACE "," ";" params "${params}")
  foreach(param ${params})
    string(STRIP "${param}" param)
    string(REGEX REPLACE "[ \t\r\n]+[A-Za-z0-9_]+$" "" param "${param}")  # the name, in source
    list(APPEND types "${param}")
  endforeach()
  list(JOIN types "," types)
  set(key "${name}(${types})${result}")
  string(REGEX REPLACE "(^|[(,)])(Object|String)([,)]|$)" "\\1java.lang.\\2\\3" key "${key}")
  string(REGEX REPLACE "(^|[(,)])(Object|String)([,)]|$)" "\\1java.lang.\\2\\3" key "${key}")
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" HOST_CLASSES "${HOST_CLASSES}")
execute_process(COMMAND ${JAVAP} -cp ${CLASSES} ${HOST_CLASSES} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "javap failed on ${HOST_CLASSES}")
endif()
string(REGEX MATCHALL "public static [A-Za-z0-9_.]+ [A-Za-z0-9_]+\\([^)]*\\)" called "${listing}")
set(wanted "")
foreach(line ${called})
  string(REGEX MATCH "public static ([A-Za-z0-9_.]+) ([A-Za-z0-9_]+)\\(([^)]*)\\)" _ "${line}")
  method_key("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" key)
  list(APPEND wanted "${key}")
endforeach()
list(LENGTH wanted wanted_count)
if(wanted_count EQUAL 0)
  message(FATAL_ERROR "no static methods in ${HOST_CLASSES}")
endif()

file(READ "${HOOKS}" source)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" source "${source}")
string(REGEX REPLACE "//[^\n]*" "" source "${source}")
string(REGEX MATCHALL "public[ \t\r\n]+static[ \t\r\n]+[A-Za-z0-9_.]+[ \t\r\n]+[A-Za-z0-9_]+[ \t\r\n]*\\([^)]*\\)"
       declarations "${source}")
set(declared "")
foreach(declaration ${declarations})
  string(REGEX MATCH "static[ \t\r\n]+([A-Za-z0-9_.]+)[ \t\r\n]+([A-Za-z0-9_]+)[ \t\r\n]*\\(([^)]*)\\)" _
         "${declaration}")
  method_key("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" key)
  list(APPEND declared "${key}")
endforeach()

set(missing "")
foreach(key ${wanted})
  if(NOT key IN_LIST declared)
    string(APPEND missing "  ${key}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${HOOKS} lacks hooks the game calls:\n${missing}declared: ${declared}")
endif()
message(STATUS "all ${wanted_count} host methods the game calls are hooks in ${HOOKS}")
