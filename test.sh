#!/bin/sh
# Installs what is missing, builds the suite and runs every test, as many at
# once as there are cores: once on the optimised build, once on a build with
# ASan and UBSan (its own unit tests, and the optimised build's end-to-end
# tests run on its programs); then runs each fuzz target for FUZZ_SECONDS
# (default 10; CI asks for 60).
set -eu
cd "$(dirname "$0")"
scripts/need programs
scripts/need tests
scripts/build
ctest --test-dir build --output-on-failure -j"$(nproc)"

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DSANITIZE=ON >/dev/null
cmake --build build-san -j"$(nproc)"
export ASAN_OPTIONS=exitcode=86 UBSAN_OPTIONS=print_stacktrace=1:exitcode=86
ctest --test-dir build-san --output-on-failure -j"$(nproc)"
TESTKIT_BIN_DIR=$PWD/build-san/bin TESTKIT_SANITIZED=1 \
  ctest --test-dir build --label-regex e2e --output-on-failure -j"$(nproc)"

scripts/fuzz "${FUZZ_SECONDS:-10}"
