# Shared by the Win32 end-to-end tests. Each test runs as
#   sh tests/e2e/win32/<test>.sh build/win32
# inside a virtual X display; it packs its archives with the native quzpack (beside the
# win32 build folder, or $QUZPACK), glues them to build/win32/sfx.exe and runs the result
# under Wine. Screenshots go to build/win32/artifacts/. Every wait has a time limit.
set -eu

BUILD=$(cd "$1" && pwd)
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
QUZPACK=${QUZPACK:-$(dirname "$BUILD")/native/quzpack}
MODULE=$BUILD/sfx.exe
PROBE=$BUILD/window_probe.exe
ARTIFACTS=$BUILD/artifacts
TEST_NAME=$(basename "$0" .sh)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-$TEST_NAME.XXXXXX")
START_TITLE="Velmora self-extracting archive"

export WINEPREFIX=${WINEPREFIX:-$BUILD/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win32
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mshtml=d;winemenubuilder.exe=d}
# Wine has no browser engine here, as on many machines that run installers through Wine:
# the browser control can be made, but it cannot load a page, and the viewer falls back to
# plain text as soon as the control says so. A test that sets NO_BROWSER_CONTROL=1 leaves
# the control out altogether, the other way the browser path fails.
if [ "${NO_BROWSER_CONTROL:-0}" = 1 ]; then
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;ieframe=d"
fi

mkdir -p "$ARTIFACTS"
MODULE_PID=
MODULE_RC_FILE=$WORK/module.rc

fail() {
    echo "FAIL $TEST_NAME: $*" >&2
    exit 1
}

note() {
    echo "   $TEST_NAME: $*"
}

cleanup() {
    status=$?
    if [ -n "$MODULE_PID" ] && kill -0 "$MODULE_PID" 2>/dev/null; then
        kill "$MODULE_PID" 2>/dev/null || true
    fi
    wineserver -k 2>/dev/null || true
    rm -rf "$WORK"
    exit $status
}
trap cleanup EXIT
trap 'exit 1' INT TERM

[ -x "$QUZPACK" ] || fail "no packer at $QUZPACK (build the native tree first or set QUZPACK)"
[ -f "$MODULE" ] || fail "no module at $MODULE"

# A private prefix, made once. Wine draws the window frames itself (no window manager
# runs in the virtual display), so screenshots show captions and icons.
prepare_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 || true
        wineserver -w || true
    fi
    if ! grep -q '"Decorated"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
        wineserver -w || true
    fi
}
prepare_prefix

# pack ARCHIVE INPUT... [options first]: quzpack a -f.
pack() {
    "$QUZPACK" a -f "$@" >/dev/null || fail "quzpack a $*"
}

# make_sfx ARCHIVE OUT: glues the module and the archive.
make_sfx() {
    "$QUZPACK" sfx -f --module "$MODULE" "$1" "$2" >/dev/null || fail "quzpack sfx $1 $2"
}

# start_module FOLDER EXE [ARGS...]: runs the module in the background from FOLDER.
start_module() {
    folder=$1
    shift
    rm -f "$MODULE_RC_FILE"
    (
        status=0
        cd "$folder" && wine "$@" >"$WORK/module.out" 2>&1 || status=$?
        echo $status >"$MODULE_RC_FILE"
    ) &
    MODULE_PID=$!
}

# wait_exit [SECONDS]: waits for the module and prints its exit code.
wait_exit() {
    limit=${1:-60}
    waited=0
    while [ ! -f "$MODULE_RC_FILE" ]; do
        [ "$waited" -lt $((limit * 10)) ] || fail "the module did not end within $limit s"
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$MODULE_PID" 2>/dev/null || true
    MODULE_PID=
    cat "$MODULE_RC_FILE"
}

# expect_exit CODE [SECONDS]
expect_exit() {
    code=$(wait_exit "${2:-60}")
    [ "$code" = "$1" ] || fail "exit code $code, expected $1"
}

# wait_window TITLE [SECONDS]: until a visible window has exactly this title.
wait_window() {
    pattern="^$(printf '%s' "$1" | sed 's/[][\.*^$?+(){}|]/\\&/g')\$"
    found=$(timeout "${2:-40}" xdotool search --sync --onlyvisible --name "$pattern" 2>/dev/null) ||
        fail "no window \"$1\" within ${2:-40} s"
    # Without a window manager nobody hands the new window the keyboard: give it the
    # focus, and the dialog time to paint.
    timeout 10 xdotool windowfocus --sync "$(echo "$found" | head -n 1)" 2>/dev/null || true
    sleep 1
}

# wait_gone TITLE [SECONDS]
wait_gone() {
    waited=0
    while probe exists "$1"; do
        [ "$waited" -lt "${2:-30}" ] || fail "window \"$1\" still there after ${2:-30} s"
        sleep 1
        waited=$((waited + 1))
    done
}

# probe COMMAND TITLE [ID]: the window probe (see tools/window_probe.cpp).
probe() {
    probe_status=0
    timeout 30 wine "$PROBE" "$@" >"$WORK/probe.out" 2>/dev/null || probe_status=$?
    tr -d '\r' <"$WORK/probe.out"
    return $probe_status
}

# control_text TITLE ID
control_text() {
    probe text "$1" "$2"
}

# expect_text TITLE ID TEXT: the control shows exactly TEXT.
expect_text() {
    shown=$(control_text "$1" "$2") || shown="(no such control)"
    [ "$shown" = "$3" ] || fail "control $2 of \"$1\" shows \"$shown\", expected \"$3\""
}

# expect_focus TITLE ID
expect_focus() {
    focused=$(probe focus "$1") || focused="(none)"
    [ "$focused" = "$2" ] || fail "focus on control $focused of \"$1\", expected $2"
}

# click TITLE [ID]: a mouse click in the middle of the window or control.
click() {
    position=$(probe center "$@") || fail "no control $* to click"
    # shellcheck disable=SC2086
    xdotool mousemove $position click 1
}

# keys KEY...: key presses to the window that has the focus.
keys() {
    xdotool key --clearmodifiers "$@"
    sleep 0.5
}

# type_text TEXT
type_text() {
    xdotool type --delay 20 -- "$1"
    sleep 0.5
}

# screenshot NAME: the screen, trimmed to what is shown, as artifacts/NAME.png.
screenshot() {
    import -window root "$WORK/shot.png"
    convert "$WORK/shot.png" -trim +repage "$ARTIFACTS/$1.png"
    note "screenshot $ARTIFACTS/$1.png"
}

# same_tree EXPECTED ACTUAL: the same files with the same bytes.
same_tree() {
    diff -r "$1" "$2" >/dev/null || fail "extracted tree differs: $(diff -r "$1" "$2" 2>&1 | head -5)"
}

# Waits up to SECONDS (default 30) until FILE holds at least LINES lines: a program that
# the module started may still be writing it after the module itself has ended.
wait_for_lines() {
    _file=$1 _lines=$2 _tenths=$((${3:-30} * 10))
    while [ "$_tenths" -gt 0 ]; do
        [ -f "$_file" ] && [ "$(tr -d '\r' <"$_file" | wc -l)" -ge "$_lines" ] && return 0
        sleep 0.1
        _tenths=$((_tenths - 1))
    done
    return 1
}
