#!/bin/sh
# Runs one Windows program under the build tree's own Wine prefix, which keeps its state
# between runs (a test program runs in a world of its own with scripts/run-test.sh):
#   scripts/wine.sh build/stage/veltrane-host.exe status
# Its windows show on the display ZNT_TEST_DISPLAY names, or else on an Xvfb of its own.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
. scripts/wine-env.sh
wine_display
wine_build_prefix
wine "$@"
