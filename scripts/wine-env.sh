# Sourced: a private Wine prefix in the build tree and a persistent wineserver. A server
# started here is stopped on every exit path, so that no process outlives the caller; one
# that was already running (another script's, e.g. a test run) is used and left alone.
WINEPREFIX="$(cd "${BUILD_DIR:-build}" && pwd)/wineprefix"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

WINE_OWN_SERVER=0
wine_stop() {
    [ "$WINE_OWN_SERVER" = 1 ] && { wineserver -k 2>/dev/null || true; }
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap wine_stop EXIT
trap 'exit 130' INT TERM

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
# Exit status 2: a server of this prefix runs already, and it is not ours to stop.
if wineserver -p; then
    WINE_OWN_SERVER=1
else
    rc=$?
    [ "$rc" = 2 ] || { echo "wine: cannot start wineserver (status $rc)" >&2; exit "$rc"; }
fi
# Start Wine's own services now, detached from our output: started by the first
# test they would inherit ctest's pipes and keep it waiting after the run.
wineboot >/dev/null 2>&1 </dev/null || true
