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

# Without a display, an Xvfb of our own on the first free one, for the dialogs' tests.
xvfb_start() {
    n=0
    while [ "$n" -lt 100 ]; do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
            XVFB_PID=$!
            tries=0
            while [ "$tries" -lt 100 ] && kill -0 "$XVFB_PID" 2>/dev/null; do
                if [ -e "/tmp/.X11-unix/X$n" ]; then
                    DISPLAY=":$n"
                    export DISPLAY
                    return 0
                fi
                sleep 0.1
                tries=$((tries + 1))
            done
            # Taken meanwhile, or too slow: stop it and try the next display.
            kill "$XVFB_PID" 2>/dev/null || true
            XVFB_PID=""
        fi
        n=$((n + 1))
    done
    echo "wine: no free X display for Xvfb" >&2
    return 1
}
[ -n "${DISPLAY:-}" ] || xvfb_start

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
# Wine draws the caption buttons with its Marlett font, which this Wine does not put into
# a new prefix; without it the close box shows a letter.
marlett=/usr/share/wine/fonts/marlett.ttf
if [ -f "$marlett" ] && [ ! -e "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
    cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
fi
# Exit status 2: a server of this prefix runs already, and it is not ours to stop.
if wineserver -p; then
    WINE_OWN_SERVER=1
else
    rc=$?
    [ "$rc" = 2 ] || { echo "wine: cannot start wineserver (status $rc)" >&2; exit "$rc"; }
fi
# No window manager runs here. Every program runs in one Wine desktop window: Wine then
# draws the frames and captions and handles activation and focus itself, where the X
# server's focus would otherwise be lost now and then when a message box closes.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 </dev/null || true
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 </dev/null || true
# Start Wine's own services now, detached from our output: started by the first
# test they would inherit ctest's pipes and keep it waiting after the run.
wineboot >/dev/null 2>&1 </dev/null || true
