#!/bin/sh
# The suite's typical use, from a recording it makes itself: five seconds of
# a tone with harmonics, hum and room noise, cut into frames scaled to full
# scale, their magnitudes, the average of those, its levels, a difference, a
# text list and a table of every bin; then the plot of the average in dB
# full scale against Hz.
# With DISPLAY set the plot opens there (Ctrl-C ends it); without, it is
# drawn without a display (dbplot -o) and saved as a PNG.
#   ./demo.sh          installs what is missing, builds build/, runs there
#   ./demo.sh BUILD    runs with the programs of the build directory BUILD
# Without a display, it fails if the picture does not show the plot.
set -eu
cd "$(dirname "$0")"
if [ $# -gt 0 ]; then
  build=$(cd "$1" && pwd)
else
  scripts/need programs
  scripts/build programs >/dev/null
  build=$PWD/build
fi
PATH=$build/bin:$PATH
out=$build/demo
rm -rf "$out"
mkdir -p "$out"
cd "$out"

say() { printf '\n$ %s\n' "$*"; "$@"; }
values() { od -A n -t f4 -v --endian=big -N "$2" "$1"; }

"$build/dev/record" take.wav 5
echo "take.wav: 5 s at 48 kHz, 16-bit: a 440 Hz tone with harmonics at -6 dB full scale, 50 Hz hum, room noise"
say frames -a -n 2048 take.wav take
printf '\n$ %s\n' 'for f in take.*.fft; do modulus $f mag_$f; done'
for f in take.*.fft; do modulus "$f" "mag_$f"; done
printf '\n$ %s\n' 'average mag_take.*.fft avg.fft'
average mag_take.*.fft avg.fft
say decibel avg.fft avg_db.fft
echo "levels of the DC value, the Nyquist value and bins 1 to 3 (dB full scale, second slots 0):"
values avg_db.fft 32
say subtract mag_take.000.fft avg.fft diff.fft
echo "first block less the average, DC, Nyquist and bins 1 to 3:"
values diff.fft 32
printf '\n$ listdump avg.fft | head -4\n'
listdump avg.fft | head -4
printf '\n$ listdump -t -r 48000 avg.fft > avg.txt    (the strongest bins:)\n'
listdump -t -r 48000 avg.fft > avg.txt
sort -t "$(printf '\t')" -k 3 -g -r avg.txt | head -4

if [ -n "${DISPLAY:-}" ]; then
  printf '\n$ %s\n' "dbplot -f -r 48000 avg.fft    (Ctrl-C to end)"
  exec dbplot -f -r 48000 avg.fft
fi

# No display: the plot drawn offscreen, with its caption, into a PNG file,
# then looked at: a white ground, the top and left grid lines whole (grey,
# or black where the data crosses them) below the caption's 39 rows, and the
# data's black line across the plot.
png=$out/dbplot.png
printf '\n$ %s\n' "dbplot -f -r 48000 -o $png avg.fft    (no display)"
dbplot -f -r 48000 -o "$png" avg.fft
count() { convert "$png" -crop "$1" +repage -format %c histogram:info:- | awk -v c="$2" 'index($0, c) { n += $1 } END { print n + 0 }'; }
lacks() {
  [ -s "$png" ] || { echo "file"; return; }
  [ "$(count 1044x276+0+39 '#FFFFFF')" -gt 144000 ] || { echo "white ground"; return; }
  [ $(($(count 1024x1+10+49 '#BFBFBF') + $(count 1024x1+10+49 '#000000'))) -eq 1024 ] || { echo "whole top grid line"; return; }
  [ $(($(count 1x256+10+49 '#BFBFBF') + $(count 1x256+10+49 '#000000'))) -eq 256 ] || { echo "whole left grid line"; return; }
  [ "$(count 1024x256+10+49 '#000000')" -ge 1024 ] || echo "data line"
}
lack=$(lacks)
if [ -n "$lack" ]; then
  echo "the plot could not be drawn: the picture has no $lack (see $png)"
  exit 1
fi
echo "the plot is saved in $png"
