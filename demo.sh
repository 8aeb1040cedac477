#!/bin/sh
# The suite's typical use, on example frames it makes itself: three blocks of
# a tone with harmonics and noise, their magnitudes, the average of those,
# its levels, a difference and a text list; then the plot of the average.
# With DISPLAY set the plot opens there (Ctrl-C ends it); without, it is
# drawn without a display (dbplot -o) and saved as a PNG.
#   ./demo.sh          installs what is missing, builds build/, runs there
#   ./demo.sh BUILD    runs with the programs of the build directory BUILD
set -eu
cd "$(dirname "$0")"
if [ $# -gt 0 ]; then
  build=$(cd "$1" && pwd)
else
  scripts/need
  scripts/build >/dev/null
  build=$PWD/build
fi
PATH=$build/bin:$PATH
out=$build/demo
rm -rf "$out"
mkdir -p "$out"
cd "$out"

say() { printf '\n$ %s\n' "$*"; "$@"; }
values() { od -A n -t f4 -v --endian=big -N "$2" "$1"; }

"$build/dev/synth" . 3
echo "block1.fft block2.fft block3.fft: 2048 values each, a 330 Hz tone with harmonics and noise"
for b in 1 2 3; do say modulus block$b.fft mag$b.fft; done
say average mag1.fft mag2.fft mag3.fft avg.fft
say decibel avg.fft avg_db.fft
echo "levels of the DC value, the Nyquist value and bins 1 to 3 (dB, second slots 0):"
values avg_db.fft 32
say subtract mag1.fft avg.fft diff.fft
echo "first block less the average, DC, Nyquist and bins 1 to 3:"
values diff.fft 32
printf '\n$ listdump avg.fft | head -4\n'
listdump avg.fft | head -4

if [ -n "${DISPLAY:-}" ]; then
  printf '\n$ %s\n' "dbplot avg.fft    (Ctrl-C to end)"
  exec dbplot avg.fft
fi

# No display: the plot drawn offscreen, with its caption, into a PNG file.
png=$out/dbplot.png
printf '\n$ %s\n' "dbplot -o $png avg.fft    (no display)"
dbplot -o "$png" avg.fft
echo "the plot is saved in $png"

