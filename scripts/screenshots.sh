#!/bin/sh
# Writes build/screenshots/*.png, the console's test dialog with each of its pages and the
# configuration dialog after a quick scan with findings (also into docs/), and
# docs/console-*.png, the plug-in's configuration dialog as `veltrane-host console` shows it
# with each navigator item selected, the sample users on its User setup page. It runs in a
# world of its own, on an Xvfb of its own unless ZNT_TEST_DISPLAY names a display. The host
# runs from C:\Program Files\Veltrane of the prefix, a copy of the stage folder.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
. scripts/wine-env.sh
wine_display
wine_world screenshots
mkdir -p "$BUILD_DIR/screenshots"
wine "$BUILD_DIR/tests/Plugins/PluginZNT/console/console_screenshots.exe" "$(winepath -w "$BUILD_DIR/screenshots")"
wine "$BUILD_DIR/tests/Plugins/PluginZNT/console/quickscan_screenshot.exe" "$(winepath -w "$BUILD_DIR/screenshots")"
mkdir -p docs
cp "$BUILD_DIR/screenshots/quick-scan-completed.png" docs/
# The pages of the moment only: a page that went leaves no picture behind.
rm -f docs/console-*.png
# The host and the plug-in as installed, in a folder of the prefix's own: the Info page
# shows the engine's and the bases' folders, which would otherwise name the build tree.
install="$WINEPREFIX/drive_c/Program Files/Veltrane"
rm -rf "$install"
mkdir -p "$install"
cp -R "$BUILD_DIR/stage/." "$install/"
wine 'C:\Program Files\Veltrane\veltrane-host.exe' console --users "$(winepath -w scripts/sample-users.txt)" \
    --screenshots "$(winepath -w docs)"
