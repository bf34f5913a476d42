# The NDK's find rules around the host compiler, for the test of the Android
# build: the sysroot (TIDYTOT_SIMULATED_SYSROOT) holds the C library, the
# kernel's headers and zlib, and every library and header is looked for there
# only. ANDROID is set as the NDK's toolchain file sets it; the system name
# stays the host's, so no Android platform rule applies.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TIDYTOT_SIMULATED_SYSROOT)
set(CMAKE_SYSROOT ${TIDYTOT_SIMULATED_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${TIDYTOT_SIMULATED_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ANDROID TRUE)
