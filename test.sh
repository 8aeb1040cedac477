#!/bin/sh
# Installs what is missing, builds the suite and runs every test.
set -eu
cd "$(dirname "$0")"
scripts/need
scripts/build
ctest --test-dir build --output-on-failure
