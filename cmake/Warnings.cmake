# The warnings of the project's own code (not of third-party headers). They
# become errors only with TIDYTOT_WERROR (through COMPILE_WARNING_AS_ERROR):
# `make test`, the sanitizer and fuzz builds turn it on, while a plain
# configure leaves it off so that a newer compiler's new warning never stops a
# user's build.

function(tidytot_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter
                                           -Wno-missing-field-initializers)
  set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ${TIDYTOT_WERROR})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O3 reports a false overlap (-Wrestrict) inside libstdc++'s
    # std::string, where `"text" + std::string` is inlined; the code is correct.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TIDYTOT_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The sanitizers' instrumentation makes g++ report uninitialised reads that
    # cannot happen (calls through member pointers); the plain build keeps the check.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()
