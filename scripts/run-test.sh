#!/bin/sh
# Runs one test program in a world of its own (see wine-env.sh), as ctest does for each:
#   scripts/run-test.sh build/tests/common/lock_tests.exe --gtest_filter='CLockableWinApp.*'
# The dialogs show on the display ZNT_TEST_DISPLAY names, or else on an Xvfb of its own.
# The working folder stays the caller's.
set -e
BUILD_DIR=${BUILD_DIR:-$(dirname "$0")/../build}
. "$(dirname "$0")/wine-env.sh"
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM.exe [ARGUMENTS...]" >&2; exit 2; }
wine_display
wine_world "$(basename "$1" .exe)"
set +e
wine "$@"
status=$?
set -e
exit "$status"
