# Read at the project() of the simulated Android build: at the end of the top
# folder it adds ndk_probe, a program on the engine and the bundled libraries.
function(tidytot_ndk_probe)
  add_executable(ndk_probe ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ndk_probe.cpp)
  # Everything it links comes through the engine's own link lines; libzip's
  # and libdeflate's headers (private to the engine) are added by hand.
  target_link_libraries(ndk_probe PRIVATE tidytot_engine)
  target_include_directories(ndk_probe PRIVATE $<TARGET_PROPERTY:zip,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:tidytot_libdeflate,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(ndk_probe PRIVATE
    PINNED_LIBPNG="${TIDYTOT_LIBPNG_VERSION}" PINNED_PUGIXML="${TIDYTOT_PUGIXML_VERSION}"
    PINNED_LIBDEFLATE="${TIDYTOT_LIBDEFLATE_VERSION}" PINNED_LIBZIP="${TIDYTOT_LIBZIP_VERSION}")
  tidytot_warnings(ndk_probe)
endfunction()
cmake_language(DEFER CALL tidytot_ndk_probe)
