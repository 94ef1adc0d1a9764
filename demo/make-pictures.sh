#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the demo campaigns' pictures with ImageMagick. Their files are
# committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/left4dead/maps"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# picture FILE FROM TO TITLE SUBTITLE SHAPES
picture() {
  convert -size 360x300 gradient:"$2"-"$3" \
    -fill 'rgba(0,0,0,0.35)' -draw "$6" \
    -font "$font" -fill white -stroke 'rgba(0,0,0,0.6)' -strokewidth 1 -pointsize 30 \
    -gravity north -annotate +0+40 "$4" \
    -stroke none -pointsize 16 -gravity south -annotate +0+30 "$5" \
    -depth 8 -type TrueColor "$1"
}

mkdir -p pictures
picture ashfall_ridge.jpg '#f6a04d' '#3b1d0e' 'Ashfall Ridge' 'Cooperative - four chapters' \
  'polygon 0,300 80,170 150,230 230,120 360,260 360,300'
picture lantern_quarry.png '#2f4858' '#0b0f14' 'Lantern Quarry' 'Cooperative - one map' \
  'rectangle 40,180 320,300 circle 180,150 180,175'
picture saltmarsh_crossing.gif '#9ad1d4' '#1d3c45' 'Saltmarsh Crossing' 'Versus - two chapters' \
  'rectangle 0,230 360,300 line 60,230 60,120 line 300,230 300,120 line 60,120 300,120'
picture harbor_lights.jpg '#203a60' '#05070c' 'Harbor Lights' 'Versus - three chapters' \
  'rectangle 0,250 360,300 rectangle 250,120 270,250 circle 260,110 260,122'
picture signal_tower.tif '#c9d6df' '#52616b' 'Signal Tower' 'Survival - one map' \
  'polygon 160,300 180,90 200,300 circle 180,85 180,95'
convert signal_tower.tif -compress lzw signal_tower.tif
picture pictures/greenhouse_siege.png '#a8e6a3' '#1f4d2b' 'Greenhouse Siege' 'Survival - two arenas' \
  'polygon 40,300 40,170 180,100 320,170 320,300'

# The add-on's poster and chapter images, made into textures by make-packs.sh.
cd ../../picture-sources/frostline
convert -size 600x800 gradient:'#e8f1f8'-'#3d5a73' \
  -fill 'rgba(20,30,40,0.45)' -draw 'polygon 0,800 0,560 140,470 300,540 460,440 600,520 600,800' \
  -fill 'rgba(20,30,40,0.7)' -draw 'rectangle 60,600 540,640 rectangle 90,560 250,600 rectangle 300,570 500,600' \
  -font "$font" -fill white -stroke 'rgba(0,0,0,0.6)' -strokewidth 2 -pointsize 64 \
  -gravity north -annotate +0+90 'Frostline' -annotate +0+170 'Depot' \
  -stroke none -pointsize 26 -gravity south -annotate +0+60 'A Quorvane demo add-on' \
  -depth 8 -type TrueColor poster.png
# chapter FILE FROM TO TITLE SHAPES
chapter() {
  convert -size 320x180 gradient:"$2"-"$3" \
    -fill 'rgba(0,0,0,0.4)' -draw "$5" \
    -font "$font" -fill white -stroke 'rgba(0,0,0,0.6)' -strokewidth 1 -pointsize 24 \
    -gravity south -annotate +0+20 "$4" \
    -depth 8 -type TrueColor "$1"
}
chapter fd_yard.png '#dfe9f0' '#566f82' 'The Freight Yard' \
  'rectangle 20,110 140,140 rectangle 160,100 300,140 line 0,150 320,150'
chapter fd_signalbox.png '#c3d3df' '#33485a' 'The Signal Box' \
  'rectangle 110,50 210,130 polygon 100,50 160,20 220,50'
chapter fd_platform.png '#f0e6d8' '#4a3f3a' 'The Last Platform' \
  'rectangle 0,120 320,140 rectangle 40,60 60,120 rectangle 260,60 280,120'
