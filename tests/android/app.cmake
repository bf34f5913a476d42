# The Android app in android/app/, checked with the tools Debian has (label
# "android"): its manifest links against the platform's resources, an APK laid
# out from it verifies, holds every asset the game names, and the app's
# natives match the library's exports. Compiling its Java needs the SDK.
set(ANDROID_APP_DIR ${CMAKE_SOURCE_DIR}/android/app)
set(ANDROID_FRAMEWORK_RES /usr/share/android-framework-res/framework-res.apk)
if(NOT EXISTS ${ANDROID_FRAMEWORK_RES})
  set(ANDROID_FRAMEWORK_RES "")
endif()
tidytot_require(ANDROID_FRAMEWORK_RES "the platform's framework-res.apk" android-framework-res)
foreach(tool aapt2 zipalign apksigner)
  find_program(TIDYTOT_${tool} ${tool})
  tidytot_require(TIDYTOT_${tool} ${tool} android-sdk-build-tools)
endforeach()
find_program(TIDYTOT_zip zip)
tidytot_require(TIDYTOT_zip zip zip)
find_program(TIDYTOT_zipinfo zipinfo)
tidytot_require(TIDYTOT_zipinfo zipinfo unzip)
find_program(TIDYTOT_keytool keytool)
tidytot_require(TIDYTOT_keytool "keytool (Java 17)" openjdk-17-jdk-headless)

# The desktop library stands in for the device's: its ABI by this machine's.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(STAND_IN_ABI arm64-v8a)
else()
  set(STAND_IN_ABI x86_64)
endif()

set(APK_WORK ${CMAKE_CURRENT_BINARY_DIR}/apk)
add_test(NAME android.app.package
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package_app.sh package ${ANDROID_APP_DIR}
                 ${ANDROID_FRAMEWORK_RES} ${TIDYTOT_GENERATED_ASSETS} $<TARGET_FILE:tidytot_android>
                 ${STAND_IN_ABI} ${APK_WORK})
set_tests_properties(android.app.package PROPERTIES LABELS android TIMEOUT 120
                     FIXTURES_SETUP android_apk)

add_test(NAME android.app.broken_manifests
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package_app.sh broken-manifests ${ANDROID_APP_DIR}
                 ${ANDROID_FRAMEWORK_RES} ${CMAKE_CURRENT_BINARY_DIR}/broken-manifests)
set_tests_properties(android.app.broken_manifests PROPERTIES LABELS android TIMEOUT 60)

add_test(NAME android.app.natives_match_exports
         COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:tidytot_android>
                 -DJAVA_DIR=${ANDROID_APP_DIR}/src/main/java
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_app_natives.cmake)
set_tests_properties(android.app.natives_match_exports PROPERTIES LABELS android TIMEOUT 60)

# The asset tests' own name rules, run on the APK's assets instead of the build folder.
set(ASSET_TESTS_DIR ${CMAKE_SOURCE_DIR}/tests/assets)
add_executable(apk_asset_names_tests ${ASSET_TESTS_DIR}/game_names_test.cpp
                                     ${ASSET_TESTS_DIR}/asset_files.cpp)
target_link_libraries(apk_asset_names_tests PRIVATE GTest::gtest_main)
target_include_directories(apk_asset_names_tests PRIVATE ${ASSET_TESTS_DIR})
target_compile_definitions(apk_asset_names_tests PRIVATE
  TIDYTOT_GENERATED_ASSETS_DIR="${APK_WORK}/unpacked/assets"
  GAME_SOURCE_ROOT="${CMAKE_SOURCE_DIR}"
  GAME_ASSET_NAMES_FILE="${ASSET_TESTS_DIR}/game_asset_names.txt")
tidytot_warnings(apk_asset_names_tests)
if(TARGET assets)
  add_dependencies(apk_asset_names_tests assets)
endif()
add_test(NAME android.app.asset_names
         COMMAND apk_asset_names_tests --gtest_filter=GameAssetNames.EveryName*)
set_tests_properties(android.app.asset_names PROPERTIES LABELS android TIMEOUT 60
                     FIXTURES_REQUIRED android_apk)

# The hooks class holds every host method the game calls, as the test host has them.
get_filename_component(JAVAC_DIR ${Java_JAVAC_EXECUTABLE} DIRECTORY)
find_program(TIDYTOT_javap javap HINTS ${JAVAC_DIR})
tidytot_require(TIDYTOT_javap "javap (Java 17)" openjdk-17-jdk-headless)
add_test(NAME android.app.hooks_cover_host_calls
         COMMAND ${CMAKE_COMMAND} -DJAVAP=${TIDYTOT_javap} -DCLASSES=${CLASSES}
                 -DHOST_CLASSES=org.tidytot.home.HostActivity,org.tidytot.home.MainActivity,org.tidytot.home.GoogleAnalytics
                 -DHOOKS=${ANDROID_APP_DIR}/src/main/java/org/tidytot/home/PublisherHooks.java
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_app_hooks.cmake)
set_tests_properties(android.app.hooks_cover_host_calls PROPERTIES LABELS android TIMEOUT 60)
