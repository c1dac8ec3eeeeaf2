# Sourced by the scripts: Wine's settings for the build tree and the steps the scripts are
# made of. Every Wine prefix is a copy of one template, made once per build tree. A "world"
# is such a copy of its own with a wineserver of its own; each test program runs in one,
# so that programs run side by side without sharing a registry, a server or a desktop.
# Whatever a script starts here (server, Xvfb, world) is stopped or removed on every exit
# path; a server that was already running (another script's) is used and left alone.
ZNT_BUILD="$(mkdir -p "${BUILD_DIR:-build}" && cd "${BUILD_DIR:-build}" && pwd)"
WINE_TEMPLATE="$ZNT_BUILD/wine-template"
WINE_WORLDS="$ZNT_BUILD/wine-worlds"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG WINEDLLOVERRIDES

WINE_OWN_SERVER=0
WINE_WORLD=""
XVFB_PID=""
wine_stop() {
    if [ "$WINE_OWN_SERVER" = 1 ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    if [ -n "$WINE_WORLD" ]; then rm -rf "$WINE_WORLD" "$WINE_WORLD.owner"; fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}
trap wine_stop EXIT
trap 'exit 130' INT TERM

# An Xvfb of our own: the server itself takes the first free display and says which
# (-displayfd), so scripts started side by side never pick the same one.
xvfb_start() {
    shown="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$shown" >/dev/null 2>&1 </dev/null &
    XVFB_PID=$!
    tries=0
    while [ "$tries" -lt 100 ] && [ ! -s "$shown" ] && kill -0 "$XVFB_PID" 2>/dev/null; do
        sleep 0.1
        tries=$((tries + 1))
    done
    n="$(head -n 1 "$shown")"
    rm -f "$shown"
    if [ -z "$n" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
        echo "wine: cannot start Xvfb" >&2
        return 1
    fi
    DISPLAY=":$n"
    export DISPLAY
}

# The dialogs get real keystrokes, so they never go to the caller's DISPLAY by itself: they
# use the display ZNT_TEST_DISPLAY names, or else an Xvfb of our own. Each test program
# gets its own: the X server's keyboard focus is one for all its clients, and a program
# starting on a shared display could take it from another's dialog in the middle of a test.
wine_display() {
    if [ -n "${ZNT_TEST_DISPLAY:-}" ]; then
        DISPLAY=$ZNT_TEST_DISPLAY
        export DISPLAY
    else
        xvfb_start
    fi
}

wine_no_display() {
    unset DISPLAY
}

# The template, made by the first script that needs it; the others wait for it.
wine_template() {
    exec 9>"$ZNT_BUILD/wine-template.lock"
    flock 9
    if [ ! -f "$WINE_TEMPLATE/.complete" ]; then
        echo "wine: creating the template prefix $WINE_TEMPLATE"
        rm -rf "$WINE_TEMPLATE"
        (
            WINEPREFIX=$WINE_TEMPLATE
            export WINEPREFIX
            unset DISPLAY
            wineboot -i >/dev/null 2>&1 </dev/null || true
            # Wine draws the caption buttons with its Marlett font, which this Wine does not
            # put into a new prefix; without it the close box shows a letter.
            marlett=/usr/share/wine/fonts/marlett.ttf
            [ -f "$marlett" ] && cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
            # No window manager runs here. Every program runs in one Wine desktop window:
            # Wine then draws the frames and captions and handles activation and focus
            # itself, where the X server's focus would otherwise be lost now and then when
            # a message box closes.
            wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 </dev/null
            wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
                >/dev/null 2>&1 </dev/null
            wineserver -w
        ) || { echo "wine: cannot create the template prefix" >&2; exit 1; }
        # The user's folders (Desktop, Documents, ...) are links into the caller's home:
        # make them folders of the prefix, so that no program writes into the home.
        find "$WINE_TEMPLATE/drive_c/users" -type l | while IFS= read -r link; do
            rm "$link" && mkdir "$link"
        done
        touch "$WINE_TEMPLATE/.complete"
    fi
    flock -u 9
    exec 9>&-
}

# A persistent wineserver for $WINEPREFIX, up to 10 s after its last process (it outlives
# no killed script for long). Status 2: one runs already, and it is not ours to stop.
wine_serve() {
    if wineserver -p10; then
        WINE_OWN_SERVER=1
    else
        rc=$?
        [ "$rc" = 2 ] || { echo "wine: cannot start wineserver (status $rc)" >&2; exit "$rc"; }
    fi
    # Start Wine's own services now, detached from our output: started by the first
    # program they would inherit its pipes and keep ctest waiting after the run.
    wineboot >/dev/null 2>&1 </dev/null || true
}

# A world of its own for the script ($1 names it): a copy of the template with its own
# server and trash, removed when the script ends.
wine_world() {
    wine_template
    mkdir -p "$WINE_WORLDS"
    wine_clear_worlds
    WINE_WORLD="$(mktemp -d "$WINE_WORLDS/$1.XXXXXX")"
    echo $$ > "$WINE_WORLD.owner"
    cp -a "$WINE_TEMPLATE/." "$WINE_WORLD/"
    WINEPREFIX=$WINE_WORLD
    # Wine's trash follows XDG_DATA_HOME: files a test deletes stay in its world.
    XDG_DATA_HOME=$WINE_WORLD/xdg-data
    mkdir -p "$XDG_DATA_HOME"
    export WINEPREFIX XDG_DATA_HOME
    wine_serve
}

# Worlds whose script was killed (a ctest time limit kills with SIGKILL).
wine_clear_worlds() {
    for owner in "$WINE_WORLDS"/*.owner; do
        [ -f "$owner" ] || continue
        kill -0 "$(cat "$owner")" 2>/dev/null && continue
        world=${owner%.owner}
        if [ -d "$world" ]; then WINEPREFIX=$world wineserver -k 2>/dev/null || true; fi
        rm -rf "$world" "$owner"
    done
}

# The build tree's own prefix, for programs run by hand: it keeps its state between runs.
wine_build_prefix() {
    WINEPREFIX="$ZNT_BUILD/wineprefix"
    export WINEPREFIX
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wine_template
        mkdir -p "$WINEPREFIX"
        cp -a "$WINE_TEMPLATE/." "$WINEPREFIX/"
    fi
    wine_serve
}
