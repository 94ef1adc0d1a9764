# SPDX-License-Identifier: MIT
# Run at install time for the portable Linux archive (component "portable"):
# puts Qt's plug-ins that Quorvane needs under plugins/, every library they and
# the programs need that a desktop system cannot be relied on to have (Qt, ICU,
# the image libraries, the xcb and xkb helpers, libarchive and its libxml2, SDL2) under lib/, each library's
# Debian copyright file under licenses/, and points every object's run path at
# lib/ relative to itself. DT_RPATH (patchelf --force-rpath), not RUNPATH: it
# also serves the libraries' own dependencies and comes before
# LD_LIBRARY_PATH, which Steam sets for the games it starts.
#
# Set by packaging.cmake: QUORVANE_QT_PLUGINS (Qt's plug-in folder),
# QUORVANE_PLUGINS (FOLDER/FILE below it), QUORVANE_PATCHELF, QUORVANE_STRIP,
# QUORVANE_SDL2_LIBRARY (SDL2 by its soname, which the window loads by hand).

cmake_policy(VERSION 3.25)
set(top "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(programs "${top}/quorvane" "${top}/quorvane-check")

# Left to the system, by the name a binary asks for: the C library and the
# compiler's runtime, the graphics drivers' GL and EGL, the X11, Wayland,
# D-Bus and GLib client libraries, the font stack and the sound servers'
# clients (SDL2 links them, Quorvane plays no sound), which must match the
# system's own servers, drivers and configuration, and what they and
# libarchive are built on, which even a minimal Debian has (acl, bzip2, nettle).
set(system_libraries
  "^ld-linux" "^lib(c|m|dl|pthread|rt|resolv|util)\\.so"
  "^lib(stdc\\+\\+|gcc_s)\\.so"
  "^lib(GL|EGL|GLX|GLdispatch|OpenGL|gbm|drm)\\.so"
  "^lib(X11|X11-xcb|xcb|Xau|Xdmcp)\\.so"
  "^libX(ext|cursor|i|fixes|randr|ss|render|xf86vm|inerama)\\.so"
  "^libwayland-(client|cursor|egl|server)\\.so" "^libdecor-0\\.so"
  "^lib(asound|pulse|pulse-simple)\\.so"
  "^libdbus-1\\.so" "^lib(glib|gobject|gio|gmodule|gthread)-2\\.0\\.so"
  "^lib(fontconfig|freetype|harfbuzz|graphite2|brotlicommon|brotlidec|expat)\\.so"
  "^lib(z|zstd|lzma|lz4|ffi|bsd|md|uuid|cap|gcrypt|gpg-error|systemd|pcre2-8)\\.so"
  "^lib(acl|bz2|nettle)\\.so"
)

set(modules)
foreach(plugin IN LISTS QUORVANE_PLUGINS)
  get_filename_component(folder "${plugin}" DIRECTORY)
  file(INSTALL "${QUORVANE_QT_PLUGINS}/${plugin}" DESTINATION "${top}/plugins/${folder}")
  list(APPEND modules "${top}/plugins/${plugin}")
endforeach()

list(APPEND modules "${QUORVANE_SDL2_LIBRARY}")
list(LENGTH modules count)
message(STATUS "Finding the libraries of the programs and ${count} plug-ins")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${programs}
  MODULES ${modules}
  RESOLVED_DEPENDENCIES_VAR libraries
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  PRE_EXCLUDE_REGEXES ${system_libraries})
if(unresolved)
  message(FATAL_ERROR "Libraries not found for the portable archive: ${unresolved}")
endif()
# SDL2 is bundled as a library found, not set up as a module of the folder.
list(REMOVE_ITEM modules "${QUORVANE_SDL2_LIBRARY}")
list(APPEND libraries "${QUORVANE_SDL2_LIBRARY}")

file(MAKE_DIRECTORY "${top}/lib" "${top}/licenses")
set(real_paths)
foreach(library IN LISTS libraries)
  get_filename_component(name "${library}" NAME)
  file(REAL_PATH "${library}" real)
  file(COPY_FILE "${real}" "${top}/lib/${name}")
  list(APPEND real_paths "${real}")
endforeach()
list(LENGTH libraries count)
message(STATUS "Bundled ${count} libraries in lib/")

# Each library's licence, as its Debian package states it. A library may be
# registered under /lib rather than /usr/lib (the merged /usr).
set(packages)
foreach(real IN LISTS real_paths)
  string(REGEX REPLACE "^/usr/lib/" "/lib/" unmerged "${real}")
  execute_process(COMMAND dpkg-query -S "${real}" OUTPUT_VARIABLE owner RESULT_VARIABLE status
    ERROR_QUIET)
  if(NOT status EQUAL 0)
    execute_process(COMMAND dpkg-query -S "${unmerged}" OUTPUT_VARIABLE owner
      RESULT_VARIABLE status ERROR_QUIET)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "No Debian package owns ${real}: its licence is unknown")
  endif()
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  list(APPEND packages "${owner}")
endforeach()
list(REMOVE_DUPLICATES packages)
foreach(package IN LISTS packages)
  file(COPY_FILE "/usr/share/doc/${package}/copyright" "${top}/licenses/${package}.copyright.txt")
endforeach()

file(GLOB bundled "${top}/lib/*")
foreach(object IN LISTS programs bundled modules)
  if(object IN_LIST programs)
    set(path "$ORIGIN/lib")
  elseif(object IN_LIST modules)
    set(path "$ORIGIN/../../lib")
  else()
    set(path "$ORIGIN")
  endif()
  execute_process(COMMAND "${QUORVANE_STRIP}" --strip-unneeded "${object}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${QUORVANE_PATCHELF}" --force-rpath --set-rpath "${path}" "${object}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
