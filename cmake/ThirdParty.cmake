# The third-party libraries the engine links, in one place, as
#   tidytot::png  tidytot::zlib  tidytot::pugixml  tidytot::deflate  tidytot::zip
#
# On the desktop they come from the system (Debian's -dev packages). The NDK's
# sysroot has zlib only, so for Android the other four are built here, static
# and position independent, from release archives pinned by URL and SHA-256
# (TIDYTOT_BUNDLED_THIRD_PARTY=ON does the same on the desktop). The archives
# are downloaded at configure time unless one of these says where they are:
#   -DTIDYTOT_THIRD_PARTY_ARCHIVES=DIR  a folder holding the archives, under
#       their upstream names or Debian's (libpng1.6_1.6.39.orig.tar.gz, ...: the
#       same files; tools/third-party-sources.sh DIR fetches those). The SHA-256
#       is still checked.
#   -DFETCHCONTENT_SOURCE_DIR_LIBPNG=SRC (also _PUGIXML, _LIBDEFLATE, _LIBZIP):
#       CMake's own override, an unpacked source tree used as it is.
# zlib, GLESv2, EGL, log and the audio API always come from the NDK.
if(ANDROID)
  set(bundled_by_default ON)
else()
  set(bundled_by_default OFF)
endif()
option(TIDYTOT_BUNDLED_THIRD_PARTY
       "Build libpng, pugixml, libdeflate and libzip from pinned sources (default for Android)"
       ${bundled_by_default})
set(TIDYTOT_THIRD_PARTY_ARCHIVES "" CACHE PATH
    "Folder with the pinned third-party archives (else they are downloaded)")

# tidytot_third_party(NAME TARGET...): tidytot::NAME links TARGET.
function(tidytot_third_party name)
  add_library(tidytot_third_party_${name} INTERFACE)
  target_link_libraries(tidytot_third_party_${name} INTERFACE ${ARGN})
  add_library(tidytot::${name} ALIAS tidytot_third_party_${name})
endfunction()

find_package(ZLIB)
if(ANDROID AND NOT ZLIB_FOUND)
  message(FATAL_ERROR "tidytot: zlib not found in the sysroot; the NDK's toolchain file provides it")
endif()
tidytot_require(ZLIB_FOUND "zlib" zlib1g-dev)
tidytot_third_party(zlib ZLIB::ZLIB)

if(NOT TIDYTOT_BUNDLED_THIRD_PARTY)
  find_package(PNG)
  tidytot_require(PNG_FOUND "libpng" libpng-dev)
  find_package(pugixml QUIET)
  tidytot_require(pugixml_FOUND "pugixml" libpugixml-dev)
  pkg_check_modules(LIBDEFLATE IMPORTED_TARGET libdeflate)
  tidytot_require(LIBDEFLATE_FOUND "libdeflate (pkg-config libdeflate)" libdeflate-dev)
  pkg_check_modules(LIBZIP IMPORTED_TARGET libzip)
  tidytot_require(LIBZIP_FOUND "libzip (pkg-config libzip)" libzip-dev)
  tidytot_third_party(png PNG::PNG)
  tidytot_third_party(pugixml pugixml::pugixml)
  tidytot_third_party(deflate PkgConfig::LIBDEFLATE)
  tidytot_third_party(zip PkgConfig::LIBZIP)
  return()
endif()

include(FetchContent)
set(TIDYTOT_LIBPNG_VERSION 1.6.39)
set(TIDYTOT_PUGIXML_VERSION 1.13)
set(TIDYTOT_LIBDEFLATE_VERSION 1.14)
set(TIDYTOT_LIBZIP_VERSION 1.7.3)

# tidytot_fetch(NAME VERSION URL SHA256 FILE...): unpacks the pinned archive
# of NAME (from TIDYTOT_THIRD_PARTY_ARCHIVES under one of the FILE names, else
# from URL) and sets NAME_SOURCE_DIR and NAME_BINARY_DIR.
function(tidytot_fetch name version url sha256)
  string(TOLOWER ${name} lower)
  if(TIDYTOT_THIRD_PARTY_ARCHIVES)
    set(found "")
    foreach(file ${ARGN})
      if(EXISTS "${TIDYTOT_THIRD_PARTY_ARCHIVES}/${file}")
        set(found "${TIDYTOT_THIRD_PARTY_ARCHIVES}/${file}")
        break()
      endif()
    endforeach()
    if(NOT found AND NOT FETCHCONTENT_SOURCE_DIR_${name})
      list(JOIN ARGN " or " names)
      message(NOTICE "tidytot: ${lower} ${version} is not in ${TIDYTOT_THIRD_PARTY_ARCHIVES} (as ${names}): "
                     "tools/third-party-sources.sh DIR fetches the pinned archives")
      message(FATAL_ERROR "${lower} ${version} archive missing")
    endif()
    set(url "${found}")
  endif()
  FetchContent_Declare(${lower} URL "${url}" URL_HASH SHA256=${sha256})
  FetchContent_GetProperties(${lower})
  if(NOT ${lower}_POPULATED)
    FetchContent_Populate(${lower})
  endif()
  set(${name}_SOURCE_DIR ${${lower}_SOURCE_DIR} PARENT_SCOPE)
  set(${name}_BINARY_DIR ${${lower}_BINARY_DIR} PARENT_SCOPE)
endfunction()

# The libraries' own build options stay inside these functions: normal
# variables honoured by their option() calls (CMP0077), hidden visibility
# honoured in static libraries (CMP0063), and projects older than CMake 3.5
# read with 3.5's rules so that CMake 4 still configures them.
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
set(CMAKE_POLICY_DEFAULT_CMP0063 NEW)
set(CMAKE_POLICY_VERSION_MINIMUM 3.5)

function(tidytot_bundle_libpng)
  tidytot_fetch(LIBPNG ${TIDYTOT_LIBPNG_VERSION}
    https://github.com/glennrp/libpng/archive/refs/tags/v${TIDYTOT_LIBPNG_VERSION}.tar.gz
    a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441
    libpng1.6_${TIDYTOT_LIBPNG_VERSION}.orig.tar.gz libpng-${TIDYTOT_LIBPNG_VERSION}.tar.gz)
  set(PNG_SHARED OFF)
  set(PNG_STATIC ON)
  set(PNG_EXECUTABLES OFF)
  set(PNG_TESTS OFF)
  set(SKIP_INSTALL_ALL ON)
  add_subdirectory(${LIBPNG_SOURCE_DIR} ${LIBPNG_BINARY_DIR} EXCLUDE_FROM_ALL)
  # libpng's own build sets its include folders per directory, not on the
  # target; pnglibconf.h is generated into its build folder. It links zlib.
  target_include_directories(png_static INTERFACE $<BUILD_INTERFACE:${LIBPNG_SOURCE_DIR}>
                                                  $<BUILD_INTERFACE:${LIBPNG_BINARY_DIR}>)
  tidytot_third_party(png png_static)
endfunction()

function(tidytot_bundle_pugixml)
  tidytot_fetch(PUGIXML ${TIDYTOT_PUGIXML_VERSION}
    https://github.com/zeux/pugixml/archive/refs/tags/v${TIDYTOT_PUGIXML_VERSION}.tar.gz
    5c5ad5d7caeb791420408042a7d88c2c6180781bf218feca259fd9d840a888e1
    pugixml_${TIDYTOT_PUGIXML_VERSION}.orig.tar.gz pugixml-${TIDYTOT_PUGIXML_VERSION}.tar.gz)
  set(BUILD_SHARED_LIBS OFF)
  set(PUGIXML_BUILD_TESTS OFF)
  add_subdirectory(${PUGIXML_SOURCE_DIR} ${PUGIXML_BINARY_DIR} EXCLUDE_FROM_ALL)
  tidytot_third_party(pugixml pugixml-static)
endfunction()

# libdeflate 1.14 builds with a plain Makefile; these are its library sources.
function(tidytot_bundle_libdeflate)
  tidytot_fetch(LIBDEFLATE ${TIDYTOT_LIBDEFLATE_VERSION}
    https://github.com/ebiggers/libdeflate/archive/refs/tags/v${TIDYTOT_LIBDEFLATE_VERSION}.tar.gz
    89e7df898c37c3427b0f39aadcf733731321a278771d20fc553f92da8d4808ac
    libdeflate_${TIDYTOT_LIBDEFLATE_VERSION}.orig.tar.gz libdeflate-${TIDYTOT_LIBDEFLATE_VERSION}.tar.gz)
  set(lib ${LIBDEFLATE_SOURCE_DIR}/lib)
  add_library(tidytot_libdeflate STATIC
    ${lib}/deflate_compress.c ${lib}/deflate_decompress.c ${lib}/utils.c
    ${lib}/adler32.c ${lib}/zlib_compress.c ${lib}/zlib_decompress.c
    ${lib}/crc32.c ${lib}/gzip_compress.c ${lib}/gzip_decompress.c
    ${lib}/arm/cpu_features.c ${lib}/x86/cpu_features.c)
  target_include_directories(tidytot_libdeflate PUBLIC $<BUILD_INTERFACE:${LIBDEFLATE_SOURCE_DIR}>)
  set_target_properties(tidytot_libdeflate PROPERTIES C_VISIBILITY_PRESET hidden
                                                      POSITION_INDEPENDENT_CODE ON)
  tidytot_third_party(deflate tidytot_libdeflate)
endfunction()

# libzip with deflate (zlib) only: no bzip2, lzma or encryption, no tools,
# tests, examples or manuals.
function(tidytot_bundle_libzip)
  tidytot_fetch(LIBZIP ${TIDYTOT_LIBZIP_VERSION}
    https://libzip.org/download/libzip-${TIDYTOT_LIBZIP_VERSION}.tar.xz
    a60473ffdb7b4260c08bfa19c2ccea0438edac11193c3afbbb1f17fbcf6c6132
    libzip_${TIDYTOT_LIBZIP_VERSION}.orig.tar.xz libzip-${TIDYTOT_LIBZIP_VERSION}.tar.xz)
  set(BUILD_SHARED_LIBS OFF)
  foreach(feature COMMONCRYPTO GNUTLS MBEDTLS OPENSSL WINDOWS_CRYPTO BZIP2 LZMA ZSTD)
    set(ENABLE_${feature} OFF)
  endforeach()
  foreach(part TOOLS REGRESS EXAMPLES DOC)
    set(BUILD_${part} OFF)
  endforeach()
  set(LIBZIP_DO_INSTALL OFF)
  add_subdirectory(${LIBZIP_SOURCE_DIR} ${LIBZIP_BINARY_DIR} EXCLUDE_FROM_ALL)
  set_target_properties(zip PROPERTIES POSITION_INDEPENDENT_CODE ON)
  tidytot_third_party(zip zip)
endfunction()

tidytot_bundle_libpng()
tidytot_bundle_pugixml()
tidytot_bundle_libdeflate()
tidytot_bundle_libzip()
unset(CMAKE_POLICY_DEFAULT_CMP0077)
unset(CMAKE_POLICY_DEFAULT_CMP0063)
unset(CMAKE_POLICY_VERSION_MINIMUM)
