#!/bin/sh
# The suite on an example frame it makes itself.
set -eu
cd "$(dirname "$0")"
scripts/need
scripts/build >/dev/null
bin=build/bin
out=build/demo
mkdir -p "$out"

# (-1.5, 2.0, 3.0, -4.0): DC, Nyquist, then one bin (3, -4).
printf '\277\300\000\000\100\000\000\000\100\100\000\000\300\200\000\000' > "$out/example.fft"
echo "example.fft:"
od -A d -t f4 --endian=big "$out/example.fft"
$bin/modulus "$out/example.fft" "$out/example.mod.fft"
echo "modulus example.fft example.mod.fft:"
od -A d -t f4 --endian=big "$out/example.mod.fft"
