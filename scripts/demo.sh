#!/bin/sh
# The main job: the host stand-in scans sample data through the staged plug-in.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
. scripts/wine-env.sh
echo "demo: staged deployment in $BUILD_DIR/stage:"
(cd "$BUILD_DIR/stage" && find . -type f | sort)
echo "demo: the host and the scan come with the plug-in core."
