# Sourced: a private Wine prefix in the build tree and a persistent wineserver,
# stopped on every exit path so that no process outlives the caller.
WINEPREFIX="$(cd "${BUILD_DIR:-build}" && pwd)/wineprefix"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

wine_stop() {
    wineserver -k 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap wine_stop EXIT
trap 'exit 130' INT TERM

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
wineserver -p
# Start Wine's own services now, detached from our output: started by the first
# test they would inherit ctest's pipes and keep it waiting after the run.
wineboot >/dev/null 2>&1 </dev/null || true
