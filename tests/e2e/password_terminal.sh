#!/bin/sh
# The native module asks for a password on a terminal with echo off: the typed password
# never appears on the screen, and the encrypted file extracts with it.
set -eu
. "$(dirname "$0")/lib/common.sh" "$1"

mkdir -p "$WORK/tree"
printf 'secret payload\n' > "$WORK/tree/note.txt"
SFX_TEST_PASSWORD='Tty-Typed-Pw' "$QUZPACK" a -p --password-env SFX_TEST_PASSWORD -f \
    "$WORK/app.quz" "$WORK/tree/." > /dev/null
"$QUZPACK" sfx -f --module "$MODULE" "$WORK/app.quz" "$WORK/setup.run" > /dev/null
mkdir -p "$WORK/out"

# A pseudo-terminal drives the module: wait for the question, type the password, keep
# everything the terminal showed.
cd "$WORK/out"
/usr/bin/python3 - "$WORK/setup.run" "$WORK/log" <<'PY' || fail "module on a terminal failed"
import os, pty, sys, time
module, log = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.execv(module, [module, "-s"])
seen = b""
deadline = time.time() + 30
typed = False
while time.time() < deadline:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
    if not typed and b"Enter the password" in seen:
        time.sleep(0.2)
        os.write(fd, b"Tty-Typed-Pw\n")
        typed = True
_, status = os.waitpid(pid, 0)
open(log, "wb").write(seen)
sys.exit(0 if typed and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0 else 1)
PY

grep -q 'Tty-Typed-Pw' "$WORK/log" && fail "the password was echoed on the terminal"
[ "$(cat "$WORK/out/note.txt")" = "secret payload" ] || fail "note.txt was not extracted"
echo "password on a terminal: ok"
