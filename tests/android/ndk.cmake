# The Android build from a fresh tree (ndk_build.sh): the NDK's find rules, a
# sysroot with only zlib, the third-party libraries built from the pinned
# sources, taken from Debian's source packages (fetched when missing).
if(TIDYTOT_THIRD_PARTY_ARCHIVES)
  set(ndk_archives ${TIDYTOT_THIRD_PARTY_ARCHIVES})
else()
  set(ndk_archives ${CMAKE_BINARY_DIR}/third-party-sources)
endif()
add_test(NAME android.ndk_build
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ndk_build.sh ${CMAKE_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/ndk ${ndk_archives})
set_tests_properties(android.ndk_build PROPERTIES LABELS android TIMEOUT 600 PROCESSORS 2
                     FAIL_REGULAR_EXPRESSION "FAIL:")
