#!/bin/sh
# Wine's browser control without its HTML engine: the control can be made, but no page
# ever loads. A script with a text and a licence must still open its dialogs promptly,
# each with its text as plain text. Prints how long a warm start takes to show the
# licence dialog, and the start dialog after the licence was accepted; the figures are
# reported, not asserted (every wait still has a generous limit).
. "$(dirname "$0")/lib/common.sh"

TITLE="Example Product Setup"
LICENSE_TITLE="End-user licence agreement"
tree=$WORK/tree
mkdir -p "$tree"
printf 'payload\n' >"$tree/payload.txt"
printf '%s\r\n' \
    "Title=$TITLE" \
    'Text' \
    '{' \
    '<p><b>Example Product 2.1</b> will be installed on this computer.</p>' \
    '}' \
    "License=$LICENSE_TITLE" \
    '{' \
    'Please read this agreement carefully.' \
    '}' >"$WORK/script.txt"
pack -m3 -z "$WORK/script.txt" "$WORK/tree.quz" "$tree/."
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"

now() {
    date +%s.%N
}

# seconds_since START: the time since START with a tenth of a second.
seconds_since() {
    echo "$(now) $1" | awk '{ printf "%.1f", $1 - $2 }'
}

# until_visible TITLE LIMIT: polls for a visible window with exactly this title, finer
# than wait_window, so that the time it took can be measured.
until_visible() {
    pattern="^$(printf '%s' "$1" | sed 's/[][\.*^$?+(){}|]/\\&/g')\$"
    limit=$(($2 * 20))
    polls=0
    until xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1; do
        [ "$polls" -lt "$limit" ] || fail "no window \"$1\" within $2 s"
        sleep 0.05
        polls=$((polls + 1))
    done
}

# One run to warm Wine up (a server that stays, libraries read from disk), declined. It
# shows three texts (the default text, the script's text, the licence), and only the
# first may try the browser: Wine's trace of the browser control counts how often one
# was made.
wineserver -p 2>/dev/null || true
mkdir "$WORK/warm-up"
WINEDEBUG=-all,trace+ieframe
start_module "$WORK/warm-up" "$WORK/setup.exe"
WINEDEBUG=-all
wait_window "$LICENSE_TITLE" 90
keys Escape
expect_exit 255 30
browsers=$(grep -c 'create_webbrowser' "$WORK/module.out" || true)
[ "$browsers" = 1 ] || fail "$browsers browser controls were made for three texts, expected 1"

# The measured run.
mkdir "$WORK/out"
started=$(now)
start_module "$WORK/out" "$WORK/setup.exe"
until_visible "$LICENSE_TITLE" 90
license_after=$(seconds_since "$started")
wait_window "$LICENSE_TITLE"
screenshot license-dialog-without-engine
case "$(control_text "$LICENSE_TITLE" 101)" in "Please read this agreement carefully."*) ;;
    *) fail "the licence shows \"$(control_text "$LICENSE_TITLE" 101)\"" ;; esac
accepted=$(now)
xdotool key --clearmodifiers Return
until_visible "$TITLE" 90
start_after=$(seconds_since "$accepted")
wait_window "$TITLE"
screenshot start-dialog-without-engine
case "$(control_text "$TITLE" 103)" in *"Example Product 2.1 will be installed on this computer."*) ;;
    *) fail "the start dialog shows \"$(control_text "$TITLE" 103)\"" ;; esac
note "licence dialog visible $license_after s after a warm start"
note "start dialog visible $start_after s after the licence was accepted"
keys Escape
expect_exit 255 30
note "ok"
