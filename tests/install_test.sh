#!/bin/sh
# Installs into a temporary prefix and runs an installed program from there.
set -eu
build=$1
shift  # the rest: the programs
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for tool in "$@"; do
  [ -x "$prefix/bin/$tool" ] || { echo "$tool: not installed"; exit 1; }
  [ -f "$prefix/share/man/man1/$tool.1" ] || { echo "$tool.1: not installed"; exit 1; }
done
# (-1.5, 2, 3, -4) gives (1.5, 2, 5, 0).
printf '\277\300\000\000\100\000\000\000\100\100\000\000\300\200\000\000' > "$prefix/in.fft"
"$prefix/bin/modulus" "$prefix/in.fft" "$prefix/out.fft"
got=$(od -A n -t x1 "$prefix/out.fft" | tr -d ' \n')
[ "$got" = 3fc000004000000040a0000000000000 ] || { echo "installed modulus wrote $got"; exit 1; }
