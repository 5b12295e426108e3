#!/bin/sh
# A run that is asked to end (SIGTERM, SIGHUP) cancels like Ctrl+C: the unfinished file
# is deleted and the exit code is 255. While the file is being written it never shows
# its full size ahead of its data, so a run killed outright leaves no file that looks
# complete. The run is caught half-way through a file, waiting for its missing second
# volume.
# usage: killed_run.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

mkdir -p "$WORK/tree" "$WORK/sfx"
head -c 300000 /dev/urandom > "$WORK/tree/big.bin"
"$QUZPACK" a -m0 -v 120k "$WORK/sfx/big.quz" "$WORK/tree/." > /dev/null
(cd "$WORK/sfx" && "$QUZPACK" sfx --module "$MODULE" big.part1.quz setup.run > /dev/null)
rm "$WORK/sfx/setup.part2.run"

for signal in TERM HUP; do
    rm -rf "$WORK/out"
    mkdir "$WORK/out"
    # Standard input stays open (and silent) until the run has ended.
    rm -f "$WORK/input"
    mkfifo "$WORK/input"
    exec 3<> "$WORK/input"
    (cd "$WORK/out" && exec "$WORK/sfx/setup.run" < "$WORK/input" > "$WORK/log" 2>&1) &
    pid=$!
    waited=0
    until grep -q 'Press Enter' "$WORK/log" 2>/dev/null; do
        [ "$waited" -lt 300 ] || fail "SIG$signal: the run never asked for the volume"
        sleep 0.1
        waited=$((waited + 1))
    done
    [ -f "$WORK/out/big.bin" ] || fail "SIG$signal: no file while the data is written"
    size=$(wc -c < "$WORK/out/big.bin")
    [ "$size" -lt 300000 ] || fail "SIG$signal: the half-written file has its full size ($size bytes)"
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    exec 3>&-
    [ "$status" -eq 255 ] || fail "SIG$signal: the run ended with $status"
    [ ! -e "$WORK/out/big.bin" ] || fail "SIG$signal: the unfinished file was left"
done
echo "killed run: ok"
