#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the demo's packs and English texts from demo/pack-sources, with the
# tests' pack writer (tests/support/vpkpack.cpp, read by the npm package vpk
# in the tests). Their files are committed; run this only to change them,
# and tst_addons checks that they are what this makes.
#   picture-sources/frostline/*.png -> pack-sources/frostline/materials/vgui/: the
#                                      poster in DXT1, the chapter images in
#                                      BGRA8888 but the first, in DXT1 too
#   pack-sources/frostline          -> left4dead/addons/frostline_depot.vpk (an add-on)
#   pack-sources/pak01              -> left4dead/pak01_dir.vpk, pak01_000.vpk (the game's own)
#   pack-sources/left4dead_english.txt (UTF-8)
#                                   -> left4dead/resource/left4dead_english.txt (UTF-16 LE, BOM)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug --target quorvane_packfolder quorvane_texturefile >/dev/null
pack=build/debug/tests/quorvane_packfolder
texture=build/debug/tests/quorvane_texturefile
pictures=demo/picture-sources/frostline
vgui=demo/pack-sources/frostline/materials/vgui
"$texture" DXT1 $pictures/poster.png $vgui/loadingscreen_frostlinedepot_poster.vtf
"$texture" DXT1 $pictures/fd_yard.png $vgui/maps/fd_yard.vtf
"$texture" BGRA8888 $pictures/fd_signalbox.png $vgui/maps/fd_signalbox.vtf
"$texture" BGRA8888 $pictures/fd_platform.png $vgui/maps/fd_platform.vtf
"$pack" demo/pack-sources/frostline demo/left4dead/addons/frostline_depot.vpk
"$pack" --archives demo/pack-sources/pak01 demo/left4dead/pak01
mkdir -p demo/left4dead/resource
{
  printf '\377\376'
  iconv -f UTF-8 -t UTF-16LE demo/pack-sources/left4dead_english.txt
} >demo/left4dead/resource/left4dead_english.txt
