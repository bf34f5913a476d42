# Plays the full playthrough with the renderer through the gallery script into
# OUT, then checks that each of SCREENS is OUT/NAME.png, 1024 x 768 and not
# blank, and that the contact sheet exists. Fails on the first fault found.
string(REPLACE "|" ";" SCREENS "${SCREENS}")
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND bash ${GALLERY} ${BUILD} ${OUT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gallery: exit status ${status}\n${out}\n${err}")
endif()
if(NOT EXISTS ${OUT}/contact-sheet.png)
  message(FATAL_ERROR "gallery wrote no contact sheet\n${out}")
endif()
set(files "")
foreach(name ${SCREENS})
  list(APPEND files ${OUT}/${name}.png)
endforeach()
execute_process(COMMAND ${SHEET} check --size 1024x768 --min-colours 1000 --max-top-share 0.9
                        ${files}
                OUTPUT_VARIABLE report ERROR_VARIABLE err RESULT_VARIABLE status)
message("${report}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "screenshots missing or blank (exit status ${status})\n${err}")
endif()
