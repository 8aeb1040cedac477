#!/bin/sh
# Installs what is missing, builds the suite and runs every test, as many at
# once as there are cores: once on the optimised build, once on a build with
# ASan and UBSan; then runs each fuzz target for FUZZ_SECONDS (default 10; CI
# asks for 60). Each later build is made while the tests before it run, at
# the lowest priority, from the time they leave idle (they wait on windows,
# pipes and signals much of it).
set -eu
cd "$(dirname "$0")"
scripts/need
scripts/build
builder=
trap '[ -z "$builder" ] || kill "$builder" 2>/dev/null || :' EXIT
# in_background LOG COMMAND...: starts a build, niced, whose output goes to LOG.
in_background() {
  log=$1
  shift
  nice -n 19 "$@" >"$log" 2>&1 &
  builder=$!
}
# finished LOG: waits for that build; its output when it failed.
finished() {
  wait "$builder" || { cat "$1"; exit 1; }
  builder=
}

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DSANITIZE=ON >/dev/null
in_background build/san.log cmake --build build-san -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
finished build/san.log

in_background build/fuzz.log scripts/fuzz 0
ASAN_OPTIONS=exitcode=86 UBSAN_OPTIONS=print_stacktrace=1:exitcode=86 \
  ctest --test-dir build-san --output-on-failure -j"$(nproc)"
finished build/fuzz.log

scripts/fuzz "${FUZZ_SECONDS:-10}"
