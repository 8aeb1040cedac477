#!/bin/sh
# The demo, with no display, on the build under test, makes the PNG of the
# plot: a 1044 by 276 picture, black on white, whose top grid line and left
# grid line are whole and whose data line rises above the bottom grid line.
set -eu
root=$1 build=$2
env -u DISPLAY "$root/demo.sh" "$build" >/dev/null
png=$build/demo/dbplot.png
colours() { convert "$png" -crop "$1" +repage -format %c histogram:info:- | grep -c .; }
black() { convert "$png" -crop "$1" +repage -format %c histogram:info:- | awk '/#000000/ { print $1 + 0 }'; }
[ "$(identify -format '%w %h' "$png")" = "1044 276" ] || { echo "size: $(identify "$png")"; exit 1; }
[ "$(colours 1044x276+0+0)" -eq 2 ] || { echo "not black on white"; exit 1; }
[ "$(black 1024x1+10+10)" -eq 1024 ] || { echo "top grid line not whole"; exit 1; }
[ "$(black 1x256+10+10)" -eq 256 ] || { echo "left grid line not whole"; exit 1; }
# Between the grid lines, the strongest harmonic reaches the top of the plot.
[ "$(black 100x1+12+12)" -gt 0 ] || { echo "no data line near the top"; exit 1; }
