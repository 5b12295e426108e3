#!/bin/sh
# The packer's progress line: on a terminal (a pseudo-terminal) a long packing draws one
# line (percent, bytes, speed, the file at work) redrawn in place and removed before the
# result is written; -q and --quiet turn it off; without a terminal nothing of it is
# written.
# usage: packer_progress.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

TREE=$WORK/tree
mkdir -p "$TREE"
# 40 MB of text, which -m1 packs in a few seconds.
for seed in 1 2 3 4; do
    awk -v seed=$seed 'BEGIN { srand(seed); for (i = 0; i < 400000; i++) printf "record %d value %d\n", i, int(rand() * 100000) }'
done > "$TREE/big.txt"
printf 'small\n' > "$TREE/small.txt"

# on_terminal LOG ARGS...: runs quzpack ARGS on a pseudo-terminal of 100 columns and
# keeps everything it wrote in LOG (with ERR_FILE set, standard error goes to that file
# instead). Exits with quzpack's exit code.
on_terminal() {
    log=$1
    shift
    "$TERMINAL" --timeout 300 ${ERR_FILE:+--err-file "$ERR_FILE"} "$log" "$QUZPACK" "$@"
}

CR=$(printf '\r')
LINE='[ 0-9]{3}%  [0-9.]+ [KMG]?i?B of [0-9.]+ MiB  [0-9.]+ [KMG]?i?B/s  big.txt'

# The packing takes well over the quarter second before the first drawing.
on_terminal "$WORK/log" a -m1 "$WORK/drawn.quz" "$TREE/." || fail "packing on a terminal"
grep -Eq "$CR$LINE" "$WORK/log" || fail "no progress line on a terminal"
[ "$(grep -Eo "$LINE" "$WORK/log" | wc -l)" -ge 2 ] || fail "the progress line is drawn only once"
# Removed before the result: blanks over it, then the result at the start of the line.
grep -Eq "$CR +${CR}wrote " "$WORK/log" || fail "the progress line is not removed before the result"
"$QUZPACK" t -q "$WORK/drawn.quz" || fail "the archive packed on a terminal does not test clean"

for quiet in -q --quiet; do
    on_terminal "$WORK/log" a -m1 "$quiet" "$WORK/quiet$quiet.quz" "$TREE/." || fail "packing with $quiet"
    ! grep -q '%  ' "$WORK/log" || fail "a progress line with $quiet"
    grep -q '^wrote ' "$WORK/log" || fail "no result with $quiet"
done

# Not on a terminal: the same packing writes its result and nothing else.
"$QUZPACK" a -m1 "$WORK/plain.quz" "$TREE/." > "$WORK/log" 2>&1 || fail "packing without a terminal"
! grep -q "$CR" "$WORK/log" || fail "a redrawn line without a terminal"
[ "$(wc -l < "$WORK/log")" -eq 1 ] || fail "more than the result without a terminal: $(cat "$WORK/log")"
# Standard output a terminal but standard error not: no line either.
ERR_FILE=$WORK/errors on_terminal "$WORK/log" a -m1 "$WORK/half.quz" "$TREE/." || fail "packing with standard error in a file"
! grep -q '%  ' "$WORK/log" "$WORK/errors" || fail "a progress line with standard error in a file"
grep -q '^wrote ' "$WORK/log" || fail "no result with standard error in a file"
echo "packer progress: ok"
