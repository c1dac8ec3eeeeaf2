#!/bin/sh
# Runs one Windows program under the build's private Wine prefix:
#   scripts/wine.sh build/tests/common/lock_tests.exe --gtest_filter='CLockableWinApp.*'
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
. scripts/wine-env.sh
wine "$@"
