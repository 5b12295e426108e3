#!/bin/sh
# The Linux module on a terminal (a pseudo-terminal): the title as a heading, the licence
# a page at a time, the destination shown with what the script will do there and kept
# with Enter or changed by typing, a progress line that is drawn and finished, colours
# only on a terminal, and the one-line summary. Without a terminal the same run asks
# nothing, draws nothing and uses no colours.
# usage: console_terminal.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

TREE=$WORK/tree
mkdir -p "$TREE"
awk 'BEGIN { srand(3); for (i = 0; i < 3000000; i++) printf "%c", int(rand() * 256) }' > "$TREE/big.bin"
printf 'small\n' > "$TREE/small.txt"
{
    printf 'Title=Terminal Demo\nText=Hello from the script.\nPath=.\\dest\nDelete=*.bak\nLicense=Terms\n{\n'
    i=1
    while [ $i -le 40 ]; do printf 'Licence line %d\n' $i; i=$((i + 1)); done
    printf '}\n'
} > "$WORK/script.txt"
"$QUZPACK" a -m0 -z"$WORK/script.txt" "$WORK/app.quz" "$TREE/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/app.quz" "$WORK/setup.run" > /dev/null

# on_terminal FOLDER LOG ANSWERS...: runs the module in FOLDER on a pseudo-terminal of 24
# lines; each answer is "prompt-text=>typed line" and is typed when the prompt text has
# appeared (in order). Exits with the module's exit code.
on_terminal() {
    folder=$1 log=$2
    shift 2
    for answer; do
        set -- "$@" --answer "$answer"
        shift
    done
    "$TERMINAL" --colour --cwd "$folder" "$@" "$log" "$WORK/setup.run"
}

# ---- Enter keeps the proposed destination
mkdir -p "$WORK/keep/dest"
: > "$WORK/keep/dest/old.bak"
status=0
on_terminal "$WORK/keep" "$WORK/log" "-- more=>" "Do you accept=>y" "Press Enter to install=>" || status=$?
[ "$status" -eq 0 ] || fail "the run on a terminal ended with $status"
grep -q "$(printf '\033')\[1mTerminal Demo" "$WORK/log" || fail "no bold title heading"
grep -q 'Hello from the script.' "$WORK/log" || fail "the text is not shown"
# The licence stops after a screenful less the title and the text above it (24 rows: 20 lines),
# so that both stay on the screen, then goes on after Enter.
awk '/Licence line 20/ { a = NR } /-- more/ { b = NR } /Licence line 21/ { c = NR } END { exit !(a < b && b < c) }' \
    "$WORK/log" || fail "the licence is not shown a page at a time"
grep -q "Destination: $WORK/keep/dest" "$WORK/log" || fail "the destination is not shown"
grep -q 'delete in the destination: \*.bak' "$WORK/log" || fail "the Delete line is not shown before it acts"
# The last line drawn stands near the end of the archive (its end block is not data);
# the summary then replaces it on the same line.
# (A sanitized module is too slow for the redraw to catch the last file.)
sanitized_build || grep -Eq '(9[0-9]|100)%  [0-9.]+ MiB of [0-9.]+ MiB  [0-9.]+ [KMG]?i?B/s  small.txt' "$WORK/log" \
    || fail "no progress line near the end"
grep -q "$(printf '\r\033\[K')Extracted 2 files" "$WORK/log" || fail "the progress line is not replaced by the summary"
grep -q "$(printf '\r\033\[K')" "$WORK/log" || fail "the progress line is not redrawn in place"
grep -Eq "Extracted 2 files, 0 folders, 2.8 MiB in [0-9]+\.[0-9] s into $WORK/keep/dest" "$WORK/log" \
    || fail "no summary line"
cmp -s "$TREE/big.bin" "$WORK/keep/dest/big.bin" || fail "big.bin not extracted into the proposed folder"
[ ! -e "$WORK/keep/dest/old.bak" ] || fail "Delete did not act"

# ---- a typed folder replaces it; q quits before anything is written
mkdir -p "$WORK/change"
on_terminal "$WORK/change" "$WORK/log" "-- more=>q" "Do you accept=>y" "Press Enter to install=>elsewhere/app" \
    || fail "the run into a typed folder failed"
[ -f "$WORK/change/elsewhere/app/small.txt" ] || fail "the typed folder was not used"
[ ! -e "$WORK/change/dest" ] || fail "the proposed folder was made too"

mkdir -p "$WORK/quit"
status=0
on_terminal "$WORK/quit" "$WORK/log" "-- more=>q" "Do you accept=>y" "Press Enter to install=>q" || status=$?
[ "$status" -eq 255 ] || fail "quitting at the destination ended with $status"
[ -z "$(ls -A "$WORK/quit")" ] || fail "quitting at the destination wrote something"

# ---- errors in red on a terminal only
cp "$WORK/setup.run" "$WORK/damaged.run"
offset=$(grep -abo 'small' "$WORK/damaged.run" | tail -n 1 | cut -d: -f1)
printf 'X' | dd of="$WORK/damaged.run" bs=1 seek="$offset" conv=notrunc 2> /dev/null
mkdir -p "$WORK/red"
status=0
"$TERMINAL" --colour --cwd "$WORK/red" "$WORK/log" "$WORK/damaged.run" --check ||
    status=$?
[ "$status" -eq 3 ] || fail "--check on a terminal ended with $status"
grep -q "$(printf '\033')\[31mCRC failed in small.txt" "$WORK/log" || fail "the error is not red on a terminal"

# ---- not on a terminal: nothing asked, no colours, no redrawing
mkdir -p "$WORK/plain"
status=0
(cd "$WORK/plain" && printf 'y\n' | "$WORK/damaged.run" > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 3 ] || fail "the run without a terminal ended with $status"
grep -q "$(printf '\033')" "$WORK/log" && fail "escape sequences without a terminal"
grep -q 'Press Enter to install' "$WORK/log" && fail "the destination was asked for without a terminal"
grep -q 'CRC failed in small.txt' "$WORK/log" || fail "the error is missing without a terminal"
[ -f "$WORK/plain/dest/big.bin" ] || fail "the run without a terminal did not install"
echo "console on a terminal: ok"
