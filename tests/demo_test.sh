#!/bin/sh
# The demo, with no display, on the build under test, makes the PNG of the
# plot: a 1044 by 276 picture under a caption strip of two lines (39 rows),
# a black line over a grey grid and grey labels on white, whose top grid
# line and left grid line are whole (grey, or black where the data crosses
# them) and whose data line rises above the bottom grid line.
set -eu
root=$1 build=$2
env -u DISPLAY "$root/demo.sh" "$build" >/dev/null
png=$build/demo/dbplot.png
histogram() { convert "$png" -crop "$1" +repage -format %c histogram:info:-; }
count() { histogram "$1" | awk -v c="$2" 'index($0, c) { n += $1 } END { print n + 0 }'; }
[ "$(identify -format '%w %h' "$png")" = "1044 315" ] || { echo "size: $(identify "$png")"; exit 1; }
[ "$(histogram 1044x315+0+0 | grep -cv -e '#FFFFFF' -e '#000000' -e '#BFBFBF' -e '#707070')" -eq 0 ] ||
  { echo "not black, greys and white"; exit 1; }
line() { echo $(($(count "$1" '#BFBFBF') + $(count "$1" '#000000'))); }
[ "$(line 1024x1+10+49)" -eq 1024 ] || { echo "top grid line not whole"; exit 1; }
[ "$(line 1x256+10+49)" -eq 256 ] || { echo "left grid line not whole"; exit 1; }
# Between the grid lines, the strongest harmonic reaches the top of the plot.
[ "$(count 100x1+12+51 '#000000')" -gt 0 ] || { echo "no data line near the top"; exit 1; }
# The caption names the frame: black text above the plot.
[ "$(count 1044x38+0+0 '#000000')" -gt 0 ] || { echo "no caption"; exit 1; }
