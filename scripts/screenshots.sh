#!/bin/sh
# Writes build/screenshots/*.png: the console's test dialog with each of its pages and the
# configuration dialog after a quick scan with findings, on
# the test run's own display (Xvfb when none is set).
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
. scripts/wine-env.sh
mkdir -p "$BUILD_DIR/screenshots"
wine "$BUILD_DIR/tests/Plugins/PluginZNT/console/console_screenshots.exe" "$(winepath -w "$BUILD_DIR/screenshots")"
wine "$BUILD_DIR/tests/Plugins/PluginZNT/console/quickscan_screenshot.exe" "$(winepath -w "$BUILD_DIR/screenshots")"
