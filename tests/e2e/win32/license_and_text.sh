#!/bin/sh
# A script with a title, a text, a licence and a Setup program. Declining the licence
# ends the run with exit code 255 before anything is extracted; accepting it shows the
# start dialog with the script's text, and after the extraction the Setup program runs.
# The system offers no browser control at all: both texts show as plain text.
NO_BROWSER_CONTROL=1
. "$(dirname "$0")/lib/common.sh"

TITLE="Example Product Setup"
LICENSE_TITLE="End-user licence agreement"
tree=$WORK/tree
mkdir -p "$tree/bin"
printf 'program\n' >"$tree/bin/program.txt"
printf '%s\r\n' \
    "Title=$TITLE" \
    'Text' \
    '{' \
    '<p><b>Example Product 2.1</b> will be installed on this computer.</p>' \
    '<p>Choose a folder and press <b>Install</b>. About 2 MB of disk space is needed.</p>' \
    '}' \
    "License=$LICENSE_TITLE" \
    '{' \
    'Please read this agreement carefully.' \
    '' \
    'You may install and use the software on any number of computers. You may not sell it.' \
    'The software comes without any warranty.' \
    '}' \
    'Setup=cmd /c echo ran>setup-ran.txt' >"$WORK/script.txt"
pack -m3 -z "$WORK/script.txt" "$WORK/tree.quz" "$tree/."
make_sfx "$WORK/tree.quz" "$WORK/setup.exe"

# Declined: nothing happens.
mkdir "$WORK/declined"
start_module "$WORK/declined" "$WORK/setup.exe"
wait_window "$LICENSE_TITLE"
screenshot license-dialog
text=$(control_text "$LICENSE_TITLE" 101)
case "$text" in "Please read this agreement carefully."*"without any warranty."*) ;;
    *) fail "the licence shows \"$text\"" ;; esac
keys Escape
expect_exit 255 30
[ -z "$(ls -A "$WORK/declined")" ] || fail "files appeared after declining: $(ls -A "$WORK/declined")"

# Accepted: the start dialog with the script's text, then Install.
mkdir "$WORK/accepted"
start_module "$WORK/accepted" "$WORK/setup.exe"
wait_window "$LICENSE_TITLE"
keys Return
wait_window "$TITLE"
screenshot start-dialog-script-text
case "$(control_text "$TITLE" 103)" in *"Example Product 2.1 will be installed on this computer."*) ;;
    *) fail "the start dialog shows \"$(control_text "$TITLE" 103)\"" ;; esac
keys Return
expect_exit 0 60
cmp -s "$tree/bin/program.txt" "$WORK/accepted/bin/program.txt" || fail "bin/program.txt was not extracted"
waited=0
until [ -f "$WORK/accepted/setup-ran.txt" ]; do
    [ $waited -lt 30 ] || fail "the Setup program did not run"
    sleep 1
    waited=$((waited + 1))
done
note "ok"
