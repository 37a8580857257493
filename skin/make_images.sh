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

# Value edit steppers (30x30): minus and plus, normal and pushed.
stepper() {  # name fill mark-draw-commands
  convert -size 30x30 xc:none -fill "$2" -stroke '#4A5666' -strokewidth 1 \
    -draw "roundrectangle 0.5,0.5 29.5,29.5 3,3" -stroke '#E6EAF0' -strokewidth 2.4 -draw "$3" "$1"
}
MINUS="line 9,15 21,15"
PLUS="line 9,15 21,15 line 15,9 15,21"
stepper bt_minus_n.png '#3A4452' "$MINUS"; stepper bt_minus_p.png '#2263AD' "$MINUS"
stepper bt_plus_n.png  '#3A4452' "$PLUS";  stepper bt_plus_p.png  '#2263AD' "$PLUS"

# Slider track and fill (24x8, corner='4,0,4,0' and '4,0,0,0'); thumbs (14x14).
convert -size 24x8 xc:none -fill '#555B63' -draw "roundrectangle 0,1 23,6 3,3" slider_gray.png
convert -size 24x8 xc:none -fill '#2F8FEA' -draw "roundrectangle 0,1 23,6 3,3" slider_blue_2.png
thumb() {  # name fill
  convert -size 14x14 xc:none -fill "$2" -stroke '#E6EAF0' -strokewidth 1.5 -draw "circle 7,7 7,1.5" "$1"
}
thumb thumb_n.png '#2F80D8'; thumb thumb_p.png '#4AA3F5'; thumb thumb_dis.png '#5A6270'

# Drawer bars: the plain parts (13x13, stretched along the bar) and the handle in the
# middle, 13x30 on the left and right bars, 30x13 on the top and bottom ones, with an
# arrow along the bar's direction: N normal, H hot, P pushed.
for s in N:'#333333' H:'#3D3D3D' P:'#2A2A2A'; do
  convert -size 13x13 xc:"${s#*:}" "BK${s%%:*}Drawer.png"
done
handle() {  # name size fill arrow-points
  convert -size "$2" xc:"$3" -fill '#D8DEE6' -stroke none -draw "polygon $4" "$1"
}
for s in N:'#228899' H:'#2AA5B8' P:'#1A6E7B'; do
  state=${s%%:*}; fill=${s#*:}
  handle "VL${state}Drawer.png" 13x30 "$fill" "4,15 9,10 9,20"
  handle "VR${state}Drawer.png" 13x30 "$fill" "9,15 4,10 4,20"
  handle "HU${state}Drawer.png" 30x13 "$fill" "15,4 10,9 20,9"
  handle "HD${state}Drawer.png" 30x13 "$fill" "15,9 10,4 20,4"
done
