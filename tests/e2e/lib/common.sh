# Shared start of the native end-to-end tests, sourced by each tests/e2e/<test>.sh after
# `set -eu`; the test's own $1 is the native build folder. Sets BUILD, QUZPACK, MODULE,
# TERMINAL (lib/on_terminal.py) and WORK, a scratch folder inside the build folder that
# is removed however the test ends, and defines fail, which also shows the module's
# output when the test saved it in $WORK/log.
BUILD=$(cd "$1" && pwd)
QUZPACK=$BUILD/quzpack
MODULE=$BUILD/sfx
mkdir -p "$BUILD/e2e-tmp"
WORK=$(mktemp -d "$BUILD/e2e-tmp/$(basename "$0" .sh).XXXXXX")
# Tests leave read-only files and folders behind: write access first, or rm cannot remove them.
trap 'chmod -R u+w "$WORK"; rm -rf "$WORK"; rmdir "$BUILD/e2e-tmp" 2>/dev/null || true' EXIT INT TERM

# Runs a program on a pseudo-terminal and answers its questions (see the script).
TERMINAL=$(cd "$(dirname "$0")" && pwd)/lib/on_terminal.py

# True when the build under test runs with the address sanitizer: its modules are several
# megabytes, slower, and cannot run under a memory limit.
sanitized_build() { grep -q 'fsanitize=address' "$BUILD/CMakeCache.txt" 2>/dev/null; }

fail() {
    echo "FAIL: $*" >&2
    if [ -f "$WORK/log" ]; then
        echo "---- module output:" >&2
        cat "$WORK/log" >&2
    fi
    exit 1
}
