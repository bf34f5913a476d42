# Builds the .deb, unpacks it into a scratch root with dpkg -x and checks it:
# its declared dependencies, every installed file in its standard place, the
# desktop entry and metainfo validated, and the installed program playing the
# demo script with the assets it finds beside itself.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/root)
run("cpack" ${CPACK} --config ${BUILD}/CPackConfig.cmake -G DEB -B ${WORK}/out)
file(GLOB debs ${WORK}/out/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${WORK}/out, found ${count}: ${debs}")
endif()

run("dpkg-deb --field" ${DPKG_DEB} --field ${debs} Package Depends)
foreach(dependency "Package: tidytot" "libsdl2-2.0-0" "libsdl2-mixer-2.0-0" "libegl1" "libgles2"
                   "libpng16-16" "libstdc\\+\\+6")
  if(NOT out MATCHES "${dependency}")
    message(FATAL_ERROR "the package does not declare ${dependency}:\n${out}")
  endif()
endforeach()

set(root ${WORK}/root)
run("dpkg -x" dpkg -x ${debs} ${root})
set(icon ${root}/usr/share/icons/hicolor/256x256/apps/${APP_ID}.png)
set(desktop_entry ${root}/usr/share/applications/${APP_ID}.desktop)
set(metainfo ${root}/usr/share/metainfo/${APP_ID}.metainfo.xml)
foreach(file ${root}/usr/bin/tidytot ${icon} ${desktop_entry} ${metainfo}
             ${root}/usr/share/tidytot/assets/Splash_ipad_landscape@Normal.png
             "${root}/usr/share/tidytot/assets/great work.wav")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${root}/usr/share/tidytot/assets/.assetgen-state)
  message(FATAL_ERROR "the generator's own state file was installed")
endif()
# A PNG's header: the signature, then the IHDR chunk with width and height.
file(READ ${icon} header LIMIT 24 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d494844520000010000000100")
  message(FATAL_ERROR "the icon is not a 256 x 256 PNG (header ${header})")
endif()

run("desktop-file-validate" ${DESKTOP_FILE_VALIDATE} ${desktop_entry})
run("appstreamcli validate" ${APPSTREAMCLI} validate --no-net ${metainfo})

# The installed program, from a prefix it was never configured for.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TIDYTOT_GENERATED_ASSETS
                        ${root}/usr/bin/tidytot --headless --script ${DEMO}
                        --settings ${WORK}/settings
                OUTPUT_FILE ${WORK}/demo.jsonl ERROR_VARIABLE err RESULT_VARIABLE status)
file(READ ${WORK}/demo.jsonl events)
if(NOT status EQUAL 0)
  string(LENGTH "${events}" length)
  if(length GREATER 4000)
    math(EXPR start "${length} - 4000")
    string(SUBSTRING "${events}" ${start} 4000 events)
  endif()
  message(FATAL_ERROR "the installed game failed the demo (${status}):\n...${events}\n${err}")
endif()
foreach(problem "missing image" "file not found")
  string(FIND "${events}" "${problem}" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${events}" ${at} 200 line)
    message(FATAL_ERROR "the installed game lacks assets: ${line}")
  endif()
endforeach()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "the installed game wrote to standard error:\n${err}")
endif()
string(REGEX MATCHALL "\"ev\":\"scene\"" scenes "${events}")
list(LENGTH scenes scene_count)
message(STATUS "installed package played the demo: ${scene_count} screens, no asset missing")
