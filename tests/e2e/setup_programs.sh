#!/bin/sh
# Setup and Presetup programs named by absolute POSIX paths run (the program name is not
# cut at its first "/"), and a Setup program that cannot be started is reported with the
# system's reason and gives the warning exit code instead of a silent success.
# usage: setup_programs.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

export HOME="$WORK/home" TMPDIR="$WORK/tmp" VELMORA_MARK="$WORK/marks"
mkdir -p "$HOME" "$TMPDIR" "$WORK/tree" "$WORK/opt/my app"
printf 'payload\n' > "$WORK/tree/payload.txt"
printf '#!/bin/sh\necho "setup $*" >> "$VELMORA_MARK"\n' > "$WORK/opt/my app/setup.sh"
printf '#!/bin/sh\necho "presetup $*" >> "$VELMORA_MARK"\n' > "$WORK/opt/pre.sh"
chmod 755 "$WORK/opt/my app/setup.sh" "$WORK/opt/pre.sh"

# build NAME SCRIPT-LINES: a self-extractor $WORK/NAME.run with that script
build() {
    printf '%s\n' "$2" > "$WORK/$1.txt"
    "$QUZPACK" a -m0 -z"$WORK/$1.txt" "$WORK/$1.quz" "$WORK/tree/." > /dev/null
    "$QUZPACK" sfx --module "$MODULE" "$WORK/$1.quz" "$WORK/$1.run" > /dev/null
}
# run NAME: runs it silently in a fresh $WORK/out; status and $WORK/log
run() {
    rm -rf "$WORK/out" "$VELMORA_MARK"
    mkdir "$WORK/out"
    status=0
    (cd "$WORK/out" && "$WORK/$1.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
}

build absolute "Presetup=$WORK/opt/pre.sh -p /q
Setup=\"$WORK/opt/my app/setup.sh\" -x"
run absolute
[ "$status" -eq 0 ] || fail "absolute paths: the run ended with $status"
# Setup is not waited for outside temporary mode.
waited=0
while [ "$(wc -l < "$VELMORA_MARK" 2>/dev/null || echo 0)" -lt 2 ] && [ "$waited" -lt 50 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
[ "$(cat "$VELMORA_MARK" 2>/dev/null)" = "$(printf 'presetup -p /q -s\nsetup -x -s')" ] \
    || fail "absolute paths: programs ran as: $(cat "$VELMORA_MARK" 2>/dev/null)"

build missing "Setup=$WORK/opt/no-such-program -x"
run missing
[ "$status" -eq 1 ] || fail "missing program: the run ended with $status"
grep -q "no-such-program.*No such file or directory" "$WORK/log" || fail "missing program: not reported"
[ "$(cat "$WORK/out/payload.txt")" = payload ] || fail "missing program: the files were not extracted"
echo "setup programs: ok"
