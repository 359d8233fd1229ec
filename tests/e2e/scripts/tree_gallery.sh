#!/usr/bin/env bash
# Drives the gallery's tree box with xdotool on a running X server: expands
# "Network" by its expander, then drags "Media" onto "Folders", saving a
# screenshot of the gallery window before, after the expand, during the drag
# and after the drop.
#
#   tree_gallery.sh DISPLAY WINDOW_ID BODY_X BODY_Y OUTPUT_DIR
#
# BODY_X, BODY_Y: the screen position of the tree's body; rows are 24 pixels
# high and the expander column 18 pixels wide.
set -euo pipefail
export DISPLAY=$1
window=$2
body_x=$3
body_y=$4
out=$5
row=24

# The screen under the gallery window, other windows included (the drag
# image is a window of its own, which a capture of the gallery window alone
# leaves black).
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/tree_gallery_$1.png"; }
row_y() { echo $((body_y + $1 * row + row / 2)); }

shot 0_start
# Rows: Local database (expanded), Today, Last 7 days, Network, Media, Folders.
xdotool mousemove "$((body_x + 9))" "$(row_y 3)"
sleep 0.2
xdotool click 1
sleep 1
shot 1_expanded

# Rows now: ..., Network, Hospital PACS, Research archive, Media, Folders.
from_y=$(row_y 6)
to_y=$(row_y 7)
x=$((body_x + 60))
xdotool mousemove "$x" "$from_y"
sleep 0.2
xdotool mousedown 1
sleep 0.2
for step in 2 4 6 8 12 16 20 24; do
  xdotool mousemove "$x" "$((from_y + step))"
  sleep 0.1
done
xdotool mousemove "$x" "$to_y"
# The drag image is a window of its own: give it time to be painted.
sleep 1.5
shot 2_dragging
xdotool mouseup 1
sleep 1
shot 3_dropped
