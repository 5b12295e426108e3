#!/bin/sh
# The native module finds a translation table in its own file, the same way the Windows
# module does, and shows its messages translated on a terminal (UTF-8 text). The same
# self-extractor without a table shows its own English texts.
set -eu
. "$(dirname "$0")/lib/common.sh" "$1"
# A table must lie within the first 523,264 bytes: the sanitized module alone is larger.
if sanitized_build; then
    echo "translated console: not with a sanitized module (too large to carry a table)"
    exit 0
fi

mkdir -p "$WORK/tree"
printf 'payload\n' > "$WORK/tree/datei.txt"
"$QUZPACK" a -f "$WORK/app.quz" "$WORK/tree/." > /dev/null
"$QUZPACK" lang-template > "$WORK/template.txt" || fail "quzpack lang-template"
key=$(awk 'found { print substr($0, 1, 8); exit } $0 == "# message 101: \"Extracting %s\"" { found = 1 }' "$WORK/template.txt")
[ -n "$key" ] || fail "no key for \"Extracting %s\" in the template"
printf '%s="Entpacke %%s …"\n' "$key" > "$WORK/de.txt"
"$QUZPACK" sfx -f --module "$MODULE" --lang "$WORK/de.txt" "$WORK/app.quz" "$WORK/de.run" > "$WORK/pack.out" 2>&1 ||
    fail "quzpack sfx --lang: $(cat "$WORK/pack.out")"
"$QUZPACK" sfx -f --module "$MODULE" "$WORK/app.quz" "$WORK/plain.run" > /dev/null

# run MODULE: runs it on a pseudo-terminal in a fresh folder, keeping the proposed
# destination; the terminal's text in $WORK/log.
run() {
    rm -rf "$WORK/out" && mkdir "$WORK/out" && cd "$WORK/out"
    /usr/bin/python3 - "$1" "$WORK/log" <<'PY' || fail "module on a terminal failed"
import os, pty, sys
module, log = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.execv(module, [module])
seen = b""
answered = False
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
    # On a terminal the destination is confirmed: Enter keeps the current folder.
    if not answered and b"Press Enter to install" in seen:
        os.write(fd, b"\n")
        answered = True
_, status = os.waitpid(pid, 0)
open(log, "wb").write(seen)
sys.exit(0 if os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0 else 1)
PY
    cd "$WORK"
}

run "$WORK/de.run"
grep -q 'Entpacke datei.txt …' "$WORK/log" || fail "no translated line"
grep -q 'Extracting' "$WORK/log" && fail "an untranslated line"
[ "$(cat "$WORK/out/datei.txt")" = payload ] || fail "datei.txt was not extracted"
run "$WORK/plain.run"
grep -q 'Extracting datei.txt' "$WORK/log" || fail "the module without a table does not show its own English text"
echo "translated console: ok"
