#!/bin/sh
# Runs every test under Wine with ctest.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
. scripts/wine-env.sh
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 900 "$@"
