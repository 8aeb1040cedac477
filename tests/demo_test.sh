#!/bin/sh
# The demo, with no display, on the build under test, makes the PNG of the
# plot: a 1044 by 276 picture, a black line over a grey grid and grey labels
# on white, whose top grid line and left grid line are whole (grey, or black
# where the data crosses them) and whose data line rises above the bottom
# grid line. With a viewer that shows nothing, the demo says so and fails.
set -eu
root=$1 build=$2
env -u DISPLAY "$root/demo.sh" "$build" >/dev/null
png=$build/demo/dbplot.png
histogram() { convert "$png" -crop "$1" +repage -format %c histogram:info:-; }
count() { histogram "$1" | awk -v c="$2" 'index($0, c) { n += $1 } END { print n + 0 }'; }
[ "$(identify -format '%w %h' "$png")" = "1044 276" ] || { echo "size: $(identify "$png")"; exit 1; }
[ "$(histogram 1044x276+0+0 | grep -cv -e '#FFFFFF' -e '#000000' -e '#BFBFBF' -e '#707070')" -eq 0 ] ||
  { echo "not black, greys and white"; exit 1; }
line() { echo $(($(count "$1" '#BFBFBF') + $(count "$1" '#000000'))); }
[ "$(line 1024x1+10+10)" -eq 1024 ] || { echo "top grid line not whole"; exit 1; }
[ "$(line 1x256+10+10)" -eq 256 ] || { echo "left grid line not whole"; exit 1; }
# Between the grid lines, the strongest harmonic reaches the top of the plot.
[ "$(count 100x1+12+12 '#000000')" -gt 0 ] || { echo "no data line near the top"; exit 1; }

# A build whose viewer starts and shows nothing: the screen stays black.
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir "$fake/bin" "$fake/dev"
for p in "$build"/bin/*; do ln -s "$p" "$fake/bin/"; done
for d in synth record; do ln -s "$build/dev/$d" "$fake/dev/$d"; done
rm "$fake/bin/dbplot"
printf '#!/bin/sh\necho 1\nexec sleep 60\n' > "$fake/bin/dbplot"
chmod +x "$fake/bin/dbplot"
if env -u DISPLAY DEMO_WAIT=2 "$root/demo.sh" "$fake" >"$fake/said"; then
  echo "a black screen passed for the plot"; exit 1
fi
case $(tail -n 1 "$fake/said") in
  "the plot could not be taken: the picture has no white ground"*) ;;
  *) echo "a black screen: $(tail -n 1 "$fake/said")"; exit 1 ;;
esac
