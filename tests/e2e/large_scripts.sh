#!/bin/sh
# Scripts with very many lines run in time proportional to their size: 200,000 Text=
# lines, 20,000 block Text commands without braces over a long line, and 50,000 Path=
# lines with SavePath over a remembered-destinations store of 20,000 entries. Each run
# has a generous limit; the quadratic joins took minutes.
# usage: large_scripts.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

export HOME="$WORK/home"
unset XDG_CONFIG_HOME || true
mkdir -p "$WORK/tree" "$HOME/.config/velmora-sfx"
printf 'payload\n' > "$WORK/tree/payload.txt"
python3 - "$WORK" <<'MAKE'
import sys
work = sys.argv[1]
with open(work + "/text.txt", "w") as f:
    f.writelines("Text=line %d of a long text\n" % i for i in range(200000))
with open(work + "/blocks.txt", "w") as f:
    f.write("Text\n" * 20000 + " " * 2000000 + "x\n}\n")
with open(work + "/paths.txt", "w") as f:
    f.write("SavePath\n")
    f.writelines("Path=.\\out%d\n" % i for i in range(50000))
with open(work + "/home/.config/velmora-sfx/saved-paths", "w") as f:
    f.writelines("elsewhere%%%d\tremembered %d\n" % (i, i) for i in range(20000))
MAKE

for script in text blocks paths; do
    "$QUZPACK" a -m3 -z"$WORK/$script.txt" "$WORK/$script.quz" "$WORK/tree/." > /dev/null
    "$QUZPACK" sfx --module "$MODULE" "$WORK/$script.quz" "$WORK/$script.run" > /dev/null
    rm -rf "$WORK/out"
    mkdir "$WORK/out"
    status=0
    (cd "$WORK/out" && timeout 60 "$WORK/$script.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$script: the run ended with $status (124: over the limit)"
done
[ "$(cat "$WORK/out/out49999/payload.txt")" = payload ] || fail "paths: the last Path= is not the destination"
echo "large scripts: ok"
