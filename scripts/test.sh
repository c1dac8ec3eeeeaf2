#!/bin/sh
# Runs every test program under Wine with ctest, side by side, one per processor: each in a
# world of its own (scripts/run-test.sh), each on an Xvfb of its own (see wine-env.sh).
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
. scripts/wine-env.sh
wine_template
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 900 -j "$(nproc)" "$@"
