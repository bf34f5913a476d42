# Installing the game and packaging it.
#
#   cmake --install build [--prefix DIR]   the game under DIR (default /usr/local)
#   make package                           a .deb of it in build/ (CPack)
#
# The program finds its assets relative to its own location (desktop/
# asset_location.h), so an installed tree runs from any prefix.
if(NOT TARGET tidytot)
  return()
endif()
include(GNUInstallDirs)
set(TIDYTOT_APP_ID org.tidytot.home)

install(TARGETS tidytot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${TIDYTOT_GENERATED_ASSETS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tidytot/assets
        PATTERN .assetgen-state EXCLUDE)
install(FILES ${TIDYTOT_GENERATED_ASSETS}/tidytot-icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME ${TIDYTOT_APP_ID}.png)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${TIDYTOT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${TIDYTOT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tidytot)
set(CPACK_PACKAGE_VENDOR "Tidy Tot Home")
set(CPACK_PACKAGE_CONTACT "Tidy Tot Home developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "children's game about tidying a house")
set(CPACK_PACKAGE_DESCRIPTION
    "A young player walks through three houses; in each room the untidy spots open small touch
tasks: shelve books, pair shoes, sweep dust, hang clothes, wipe a mirror and a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the program links (SDL2, SDL2_mixer, EGL, GLES, PNG...)
# become its Depends; Mesa's drivers make the EGL and GL calls work.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl-mesa0, libgl1-mesa-dri")
include(CPack)
