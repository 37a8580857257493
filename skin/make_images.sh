#!/bin/bash
# Draws the skin's images into skin/res (ImageMagick). The PNGs are committed; run this
# only to change them.
set -e
cd "$(dirname "$0")/res"

# Rounded button faces, drawn nine-patch with corner='5,5,5,5'.
face() {  # name fill border
  convert -size 20x20 xc:none -fill "$2" -stroke "$3" -strokewidth 1 \
    -draw "roundrectangle 0.5,0.5 19.5,19.5 5,5" "$1"
}
face btn_normal.png   '#2F80D8' '#3B8DE6'
face btn_hot.png      '#4496EC' '#5AA6F2'
face btn_pushed.png   '#2263AD' '#2A70BF'
face btn_disabled.png '#3A4452' '#434E5D'
face go_normal.png    '#1F9D55' '#28B062'
face go_hot.png       '#2AB767' '#38C674'
face go_pushed.png    '#177A42' '#1C8A4B'
face go_disabled.png  '#3A4452' '#434E5D'
face edit_bk.png      '#151B23' '#3A4656'

# Progress bar: track and fill, corner='7,7,7,7'.
convert -size 24x24 xc:none -fill '#121820' -stroke '#34404F' -strokewidth 1 \
  -draw "roundrectangle 0.5,0.5 23.5,23.5 7,7" progress_bk.png
convert -size 24x24 xc:none -fill '#2F8FEA' -stroke '#4AA3F5' -strokewidth 1 \
  -draw "roundrectangle 0.5,0.5 23.5,23.5 7,7" progress_fg.png

# Caption buttons (40x30): normal and hot of minimise, maximise, restore, close.
sysbtn() {  # name background draw-commands
  convert -size 40x30 xc:"$2" -stroke '#D8DEE6' -strokewidth 1.4 -fill none -draw "$3" "$1"
}
MIN="line 15,15 25,15"
MAX="rectangle 15,10 25,20"
RES="rectangle 14,12 22,20 line 17,9 25,9 line 25,9 25,17"
CLO="line 15,10 25,20 line 25,10 15,20"
sysbtn min_normal.png none "$MIN";       sysbtn min_hot.png '#2C3746' "$MIN"
sysbtn max_normal.png none "$MAX";       sysbtn max_hot.png '#2C3746' "$MAX"
sysbtn restore_normal.png none "$RES";   sysbtn restore_hot.png '#2C3746' "$RES"
sysbtn close_normal.png none "$CLO";     sysbtn close_hot.png '#D83B3B' "$CLO"

# Radio marks and check boxes (18x18).
convert -size 18x18 xc:none -fill '#151B23' -stroke '#7D8CA0' -strokewidth 1.5 \
  -draw "circle 9,9 9,2" radio_off.png
convert -size 18x18 xc:none -fill '#151B23' -stroke '#3C9BF0' -strokewidth 1.5 \
  -draw "circle 9,9 9,2" -fill '#3C9BF0' -stroke none -draw "circle 9,9 9,5.5" radio_on.png
convert -size 18x18 xc:none -fill '#151B23' -stroke '#7D8CA0' -strokewidth 1.5 \
  -draw "roundrectangle 1.5,1.5 16.5,16.5 3,3" check_off.png
convert -size 18x18 xc:none -fill '#3C9BF0' -stroke '#3C9BF0' -strokewidth 1.5 \
  -draw "roundrectangle 1.5,1.5 16.5,16.5 3,3" -stroke white -strokewidth 2 -fill none \
  -draw "polyline 5,9 8,12 13,6" check_on.png

# Logo of the caption (24x24): a chip with an arrow into it.
convert -size 24x24 xc:none -fill '#2F8FEA' -stroke none -draw "roundrectangle 2,2 21,21 4,4" \
  -stroke white -strokewidth 2 -fill none -draw "line 12,6 12,16" -draw "polyline 8,12 12,16 16,12" \
  logo.png

# Result popup marks (48x48).
convert -size 48x48 xc:none -fill '#1F9D55' -draw "circle 24,24 24,2" \
  -stroke white -strokewidth 4 -fill none -draw "polyline 13,25 21,33 35,16" ok.png
convert -size 48x48 xc:none -fill '#D83B3B' -draw "circle 24,24 24,2" \
  -stroke white -strokewidth 4 -draw "line 16,16 32,32 line 32,16 16,32" fail.png
