# SPDX-License-Identifier: MIT
# The player's zip of a MinGW build: quorvane-<version>-windows-x64.zip, made by
# the target windows_zip (part of ALL). Everything lies at the zip's root, so
# Explorer's "Extract All" gives one folder with quorvane.exe in it: the Qt and
# MinGW runtime DLLs beside the programs, the plug-ins in the folders Qt looks
# in next to Qt6Core.dll. No qt.conf is needed.

set(QUORVANE_ZIP_NAME quorvane-${PROJECT_VERSION}-windows-x64)
set(QUORVANE_ZIP ${PROJECT_BINARY_DIR}/${QUORVANE_ZIP_NAME}.zip)
set(stage ${PROJECT_BINARY_DIR}/${QUORVANE_ZIP_NAME})

# The compiler's own runtime: C++ library, unwinder, threads.
set(runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The MinGW runtime ${dll} was not found (${CMAKE_CXX_COMPILER} says \"${path}\")")
  endif()
  list(APPEND runtime_dlls ${path})
endforeach()

# FOLDER/TARGET for every plug-in the program loads: the windows platform, the
# native style, and the readers of the picture formats besides PNG and BMP.
set(plugins
  platforms/Qt6::QWindowsIntegrationPlugin
  styles/Qt6::QWindowsVistaStylePlugin
  imageformats/Qt6::QJpegPlugin
  imageformats/Qt6::QGifPlugin
  imageformats/Qt6::QTiffPlugin
  imageformats/Qt6::QICOPlugin
)

set(binaries quorvane.exe quorvane-check.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll)
set(copy_commands
  COMMAND ${CMAKE_COMMAND} -E copy
    $<TARGET_FILE:quorvane> $<TARGET_FILE:quorvane-check>
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    ${runtime_dlls} ${stage}
)
foreach(dll ${runtime_dlls})
  get_filename_component(name ${dll} NAME)
  list(APPEND binaries ${name})
endforeach()
set(plugin_folders)
foreach(entry ${plugins})
  string(REGEX REPLACE "/.*" "" folder ${entry})
  string(REGEX REPLACE "^[^/]*/" "" target ${entry})
  if(NOT TARGET ${target})
    message(FATAL_ERROR "This Qt has no plug-in ${target}, which the zip needs")
  endif()
  list(APPEND plugin_folders ${stage}/${folder})
  list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${stage}/${folder})
  list(APPEND binaries ${folder}/$<TARGET_FILE_NAME:${target}>)
endforeach()
list(REMOVE_DUPLICATES plugin_folders)

# The licence texts that Qt's LGPL asks to ship with its DLLs, from Debian's base-files.
set(licenses)
foreach(license LGPL-3 GPL-3)
  if(NOT EXISTS /usr/share/common-licenses/${license})
    message(FATAL_ERROR "/usr/share/common-licenses/${license} is missing: the zip must carry it")
  endif()
  list(APPEND licenses /usr/share/common-licenses/${license})
endforeach()

add_custom_command(OUTPUT ${QUORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${QUORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage} ${plugin_folders} ${stage}/licenses
  ${copy_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/tools/windows/LICENSES.txt ${licenses} ${stage}/licenses
  # The Qt DLLs come stripped; the programs and the MinGW runtime not.
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_STRIP} --strip-unneeded ${binaries}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${QUORVANE_ZIP} --format=zip --
    ${binaries} README.md LICENSE.txt licenses
  DEPENDS quorvane quorvane-check ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/tools/windows/LICENSES.txt
  COMMENT "Packing ${QUORVANE_ZIP_NAME}.zip"
  VERBATIM COMMAND_EXPAND_LISTS)
add_custom_target(windows_zip ALL DEPENDS ${QUORVANE_ZIP})
