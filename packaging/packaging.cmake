# SPDX-License-Identifier: MIT
# What ships, and the packages CPack makes of it (`cpack` in the build folder):
# - Linux: the tree `cmake --install` puts into a prefix, which is also the
#   Debian package quorvane_<version>_amd64.deb; and, in a component of its
#   own left out of that tree, the portable archive
#   quorvane-<version>-linux-x86_64.tar.gz with Qt's libraries and plug-ins
#   beside the programs.
# - Windows: one folder holding the programs, the Qt, libarchive and MinGW
#   DLLs and the plug-ins, as the zip quorvane-<version>-windows-x64.zip and
#   the installer quorvane-<version>-windows-x64.exe.
# Both carry the players' README, the guide for campaign authors and the
# licences. The version is the project's.

include(GNUInstallDirs)

set(QUORVANE_PACKAGE_DIR ${PROJECT_BINARY_DIR}/packages CACHE PATH "Where cpack puts the packages")
set(players_readme ${PROJECT_SOURCE_DIR}/docs/players.md)
set(authors_guide ${PROJECT_SOURCE_DIR}/docs/campaign-authors.md)
# The licences Qt's LGPL asks to ship with its libraries, from Debian's base-files.
set(qt_licences /usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/GPL-3)

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher for custom Left 4 Dead campaigns")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorvane lists the custom campaigns in Left 4 Dead's maps folder under their"
  "mode (Cooperative, Versus, Survival), shows each campaign's creator, web"
  "address and picture, and starts the game at the chosen map, difficulty and"
  "character with the right console command line. On Linux the Steam client"
  "starts the game for it, through Proton."
  "."
  "quorvane-check tells campaign authors how Quorvane reads their launcher"
  "files, and players where Quorvane looks for the game.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://quorvane.org)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvane)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quorvane)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${QUORVANE_PACKAGE_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/per-generator.cmake)
configure_file(packaging/per-generator.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quorvane authors <authors@quorvane.org>")


if(WIN32)
  # Version information for Explorer's properties, per program; quorvane-check
  # also gets the icon that app/quorvane.rc gives quorvane.
  function(quorvane_version_resource target description)
    set(name ${target})
    set(icon_line)
    if(NOT target STREQUAL quorvane)
      set(icon_line "IDI_ICON1 ICON \"${PROJECT_SOURCE_DIR}/app/quorvane.ico\"")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/version.rc.in
      ${PROJECT_BINARY_DIR}/packaging/${target}-version.rc @ONLY)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/packaging/${target}-version.rc)
  endfunction()
  quorvane_version_resource(quorvane "Quorvane, a launcher for custom Left 4 Dead campaigns")
  quorvane_version_resource(quorvane-check "quorvane-check, the checker of Quorvane launcher files")

  # Everything in one folder: Windows finds the DLLs beside the program, Qt its
  # plug-ins in the folders beside Qt6Core.dll; no qt.conf is needed.
  # The DLLs the programs need from Qt's bin folder and the compiler's runtime
  # folders; Windows' own DLLs stay the system's.
  set(dll_folders ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "The MinGW runtime ${dll} was not found (${CMAKE_CXX_COMPILER} says \"${path}\")")
    endif()
    get_filename_component(folder "${path}" DIRECTORY)
    list(APPEND dll_folders ${folder})
  endforeach()
  # CMake reads a cross build's DLL imports only when told the format and tool.
  install(CODE "
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${CMAKE_OBJDUMP}\")")
  install(TARGETS quorvane quorvane-check RUNTIME_DEPENDENCY_SET dlls RUNTIME DESTINATION .)
  # The windows platform, the native style, and the readers of the picture
  # formats besides PNG and BMP.
  foreach(entry platforms/QWindowsIntegrationPlugin styles/QWindowsVistaStylePlugin
      imageformats/QJpegPlugin imageformats/QGifPlugin imageformats/QTiffPlugin
      imageformats/QICOPlugin)
    string(REGEX MATCH "^[^/]*" folder ${entry})
    string(REGEX REPLACE "^[^/]*/" "Qt6::" target ${entry})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "This Qt has no plug-in ${target}, which the packages need")
    endif()
    install(IMPORTED_RUNTIME_ARTIFACTS ${target} RUNTIME_DEPENDENCY_SET dlls
      LIBRARY DESTINATION ${folder} RUNTIME DESTINATION ${folder})
  endforeach()
  # CMake reads a DLL's imports in lower case and looks for them so: Qt's
  # DLLs, named Qt6Core.dll and so on, it would not find on this file system.
  # They are the Qt modules the programs link; the set gathers the rest.
  install(IMPORTED_RUNTIME_ARTIFACTS Qt6::Core Qt6::Gui Qt6::Widgets RUNTIME_DEPENDENCY_SET dlls
    RUNTIME DESTINATION . LIBRARY DESTINATION .)
  install(RUNTIME_DEPENDENCY_SET dlls DESTINATION .
    PRE_INCLUDE_REGEXES "^lib(stdc\\+\\+-6|gcc_s_seh-1|winpthread-1)\\.dll$"
    PRE_EXCLUDE_REGEXES ".*"
    DIRECTORIES ${dll_folders})
  # libarchive and the libraries it decompresses with, all of
  # tools/windows/build-libarchive.sh's DLLs, whether or not a program
  # imports them yet.
  file(GLOB libarchive_dlls ${QUORVANE_LIBARCHIVE_BIN}/*.dll)
  install(FILES ${libarchive_dlls} DESTINATION .)
  # SDL2.dll of tools/windows/build-sdl2.sh, which reads the controllers.
  install(FILES ${QUORVANE_SDL2_DLL} DESTINATION .)
  # The MinGW runtime comes unstripped (libstdc++ alone is 24 MB).
  install(CODE "
    file(GLOB_RECURSE binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \${binaries} COMMAND_ERROR_IS_FATAL ANY)")
  install(FILES ${players_readme} DESTINATION . RENAME README.md)
  install(FILES ${authors_guide} DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/windows/LICENSES.txt ${qt_licences} DESTINATION licenses)
  # libarchive's, zlib's, bzip2's and xz-utils' copyright files, from their source packages.
  install(DIRECTORY ${QUORVANE_LIBARCHIVE_BIN}/../licenses/ DESTINATION licenses)
  # SDL2's, from its source package.
  get_filename_component(sdl2_licenses "${QUORVANE_SDL2_DLL}/../../licenses" ABSOLUTE)
  install(DIRECTORY ${sdl2_licenses}/ DESTINATION licenses)
elseif(UNIX AND NOT APPLE)
  set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvane)
  install(TARGETS quorvane quorvane-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES desktop/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES desktop/quorvane.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
  install(FILES desktop/org.quorvane.Quorvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  # The type of add-on packs, which the desktop entry's MimeType names.
  install(FILES desktop/org.quorvane.Quorvane.mime.xml
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages RENAME org.quorvane.Quorvane.xml)
  install(FILES ${players_readme} DESTINATION ${docdir} RENAME README.md)
  install(FILES ${authors_guide} DESTINATION ${docdir})

  # The manual pages and the changelog in Debian's form, compressed as Debian
  # keeps them (gzip -9n: no name or time stamp inside).
  execute_process(COMMAND date -u -R -d "${QUORVANE_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE release_date_rfc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(generated ${PROJECT_BINARY_DIR}/packaging)
  file(CONFIGURE OUTPUT ${generated}/changelog @ONLY CONTENT
"quorvane (@PROJECT_VERSION@) unstable; urgency=medium

  * Release @PROJECT_VERSION@: CHANGELOG.md tells what it brings.

 -- @CPACK_DEBIAN_PACKAGE_MAINTAINER@  @release_date_rfc@
")
  # Debian's machine-readable form of LICENSE.
  file(READ LICENSE licence_text)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright "${licence_text}")
  set(copyright ${CMAKE_MATCH_1})
  string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n(.*)\n$" "\\1" licence_text "${licence_text}")
  string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
  string(REPLACE "\n" "\n " licence_text " ${licence_text}")
  file(CONFIGURE OUTPUT ${generated}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quorvane
Upstream-Contact: @CPACK_DEBIAN_PACKAGE_MAINTAINER@
Source: @CPACK_PACKAGE_HOMEPAGE_URL@

Files: *
Copyright: @copyright@
License: Expat
@licence_text@
")
  set(compressed)
  foreach(source packaging/quorvane.1 packaging/quorvane-check.1 ${generated}/changelog)
    get_filename_component(name ${source} NAME)
    get_filename_component(source ${source} ABSOLUTE)
    add_custom_command(OUTPUT ${generated}/${name}.gz
      COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" sh ${source} ${generated}/${name}.gz
      DEPENDS ${source} VERBATIM)
    list(APPEND compressed ${generated}/${name}.gz)
  endforeach()
  add_custom_target(quorvane_compressed_docs ALL DEPENDS ${compressed})
  install(FILES ${generated}/quorvane.1.gz ${generated}/quorvane-check.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${generated}/changelog.gz ${generated}/copyright DESTINATION ${docdir})

  # The portable archive's folder: the programs at its top, found by the
  # desktop or Steam without a start script; Qt's libraries in lib/, its
  # plug-ins in plugins/ (qt.conf says so).
  set(portable COMPONENT portable EXCLUDE_FROM_ALL)
  install(TARGETS quorvane quorvane-check RUNTIME DESTINATION . ${portable})
  install(FILES packaging/qt.conf desktop/quorvane.svg DESTINATION . ${portable})
  install(FILES ${players_readme} DESTINATION . RENAME README.md ${portable})
  install(FILES ${authors_guide} DESTINATION . ${portable})
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt ${portable})
  install(FILES packaging/LICENSES-linux.txt DESTINATION licenses RENAME LICENSES.txt ${portable})
  install(FILES ${qt_licences} DESTINATION licenses ${portable})
  find_program(QUORVANE_PATCHELF patchelf)
  # The platforms for X11 and Wayland (with Wayland's shell, decoration and EGL
  # helpers), the xcb GL integrations, offscreen for tests and headless runs,
  # and the readers of the picture formats besides PNG and BMP.
  set(plugins
    platforms/libqxcb.so xcbglintegrations/libqxcb-glx-integration.so
    xcbglintegrations/libqxcb-egl-integration.so
    platforms/libqwayland-generic.so platforms/libqwayland-egl.so
    wayland-shell-integration/libxdg-shell.so wayland-decoration-client/libbradient.so
    wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
    platforms/libqoffscreen.so
    imageformats/libqjpeg.so imageformats/libqgif.so imageformats/libqtiff.so)
  set(qt_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
  foreach(plugin ${plugins})
    if(NOT EXISTS ${qt_plugins}/${plugin})
      message(WARNING "${qt_plugins}/${plugin} is missing (packages qt6-qpa-plugins, qt6-wayland, "
        "qt6-image-formats-plugins): the portable archive cannot be made")
      set(QUORVANE_PATCHELF QUORVANE_PATCHELF-NOTFOUND)
    endif()
  endforeach()
  install(CODE "
    set(QUORVANE_QT_PLUGINS \"${qt_plugins}\")
    set(QUORVANE_PLUGINS \"${plugins}\")
    set(QUORVANE_PATCHELF \"${QUORVANE_PATCHELF}\")
    set(QUORVANE_STRIP \"${CMAKE_STRIP}\")
    set(QUORVANE_SDL2_LIBRARY \"${QUORVANE_SDL2_LIBRARY}\")
    if(NOT QUORVANE_PATCHELF)
      message(FATAL_ERROR \"The portable archive needs patchelf and Qt's plug-ins: see the warnings of cmake\")
    endif()" ${portable})
  install(SCRIPT packaging/bundle-linux.cmake ${portable})
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_FILE_NAME quorvane-${PROJECT_VERSION}-windows-x64)
  # The zip's files at its root: Explorer's "Extract All" makes the folder.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # packaging/NSIS.template.in, the installer's own script.
  list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging)
  set(CPACK_NSIS_PACKAGE_NAME Quorvane)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/quorvane.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/app/quorvane.ico)
  set(CPACK_NSIS_COMPRESSOR lzma)
  set(CPACK_QUORVANE_PROGRAM quorvane.exe)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Not "games": Debian keeps that section for games, in /usr/games.
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries from the binaries; what is loaded at run time by hand: Qt's
  # plug-ins for X11 and the TIFF reader (JPEG and GIF come with libqt6gui6),
  # and SDL2, which the window loads after its first paint.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-image-formats-plugins, libsdl2-2.0-0 (>= ${SDL2_VERSION})")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
endif()
include(CPack)
