#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the demo's packs and English texts from demo/pack-sources, with the
# tests' pack writer (tests/support/vpkpack.cpp, read by the npm package vpk
# in the tests). Their files are committed; run this only to change them,
# and tst_addons checks that they are what this makes.
#   pack-sources/frostline          -> left4dead/addons/frostline_depot.vpk (an add-on)
#   pack-sources/pak01              -> left4dead/pak01_dir.vpk, pak01_000.vpk (the game's own)
#   pack-sources/left4dead_english.txt (UTF-8)
#                                   -> left4dead/resource/left4dead_english.txt (UTF-16 LE, BOM)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug --target quorvane_packfolder >/dev/null
pack=build/debug/tests/quorvane_packfolder
"$pack" demo/pack-sources/frostline demo/left4dead/addons/frostline_depot.vpk
"$pack" --archives demo/pack-sources/pak01 demo/left4dead/pak01
mkdir -p demo/left4dead/resource
{
  printf '\377\376'
  iconv -f UTF-8 -t UTF-16LE demo/pack-sources/left4dead_english.txt
} >demo/left4dead/resource/left4dead_english.txt
