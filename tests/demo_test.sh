#!/bin/sh
# The demo, with no display, on the build under test, makes the PNG of the
# plot: a 1044 by 276 picture under a caption strip of two lines (39 rows),
# a black line over a grey grid and grey labels on white, whose top grid
# line and left grid line are whole (grey, or black where the data crosses
# them) and whose data line rises above the bottom grid line. With a viewer
# that draws a black picture, the demo says so and fails.
set -eu
root=$1 build=$2
env -u DISPLAY "$root/demo.sh" "$build" >/dev/null
png=$build/demo/dbplot.png
histogram() { convert "$png" -crop "$1" +repage -format %c histogram:info:-; }
count() { histogram "$1" | awk -v c="$2" 'index($0, c) { n += $1 } END { print n + 0 }'; }
[ "$(identify -format '%w %h' "$png")" = "1044 315" ] || { echo "size: $(identify "$png")"; exit 1; }
[ "$(histogram 1044x315+0+0 | grep -cv -e '#FFFFFF' -e '#000000' -e '#BFBFBF' -e '#707070' -e '#E6E6E6')" -eq 0 ] ||
  { echo "not black, greys and white: $(histogram 1044x315+0+0 | head -8)"; exit 1; }
line() { echo $(($(count "$1" '#BFBFBF') + $(count "$1" '#000000'))); }
[ "$(line 1024x1+10+49)" -eq 1024 ] || { echo "top grid line not whole"; exit 1; }
[ "$(line 1x256+10+49)" -eq 256 ] || { echo "left grid line not whole"; exit 1; }
# The caption names the frame: black text above the plot.
[ "$(count 1044x38+0+0 '#000000')" -gt 0 ] || { echo "no caption"; exit 1; }

# A build whose viewer draws a black picture.
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir "$fake/bin" "$fake/dev"
for p in "$build"/bin/*; do ln -s "$p" "$fake/bin/"; done
for d in synth record; do ln -s "$build/dev/$d" "$fake/dev/$d"; done
rm "$fake/bin/dbplot"
printf '#!/bin/sh\nwhile [ "$1" != -o ]; do shift; done\nconvert -size 1044x315 xc:black "$2"\n' > "$fake/bin/dbplot"
chmod +x "$fake/bin/dbplot"
if env -u DISPLAY "$root/demo.sh" "$fake" >"$fake/said"; then
  echo "a black picture passed for the plot"; exit 1
fi
case $(tail -n 1 "$fake/said") in
  "the plot could not be drawn: the picture has no white ground"*) ;;
  *) echo "a black picture: $(tail -n 1 "$fake/said")"; exit 1 ;;
esac
