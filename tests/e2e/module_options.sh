#!/bin/sh
# The Linux module's own options, given before everything else: --help, --version,
# --list, --check, --target, --noexec and --quiet, their errors, "--" that ends them,
# and the runs they must not change (an option after -s is part of the tail).
# usage: module_options.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

export VELMORA_MARK="$WORK/setup.txt"
TREE=$WORK/tree
mkdir -p "$TREE/docs"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "$VELMORA_MARK"\n' > "$TREE/setup.sh"
chmod 755 "$TREE/setup.sh"
awk 'BEGIN { for (i = 0; i < 4000; i++) printf "payload line %d\n", i }' > "$TREE/docs/data.txt"
cat > "$WORK/script.txt" <<'SCRIPT'
Title=Demo Application 2.0
Text=Welcome to the demo.
Path=.\app
Delete=*.old
Setup=setup.sh after
SCRIPT
"$QUZPACK" a -m0 -z"$WORK/script.txt" "$WORK/app.quz" "$TREE/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/app.quz" "$WORK/setup.run" > /dev/null

# run NAME ARGS...: the module in a fresh folder $WORK/NAME, output in $WORK/NAME.out and
# $WORK/NAME.err, exit code in $status; standard input is empty.
run() {
    name=$1
    shift
    mkdir -p "$WORK/$name"
    status=0
    (cd "$WORK/$name" && "$WORK/setup.run" "$@" < /dev/null > "$WORK/$name.out" 2> "$WORK/$name.err") \
        || status=$?
    cat "$WORK/$name.out" "$WORK/$name.err" > "$WORK/log"
}
empty() { [ -z "$(ls -A "$1")" ]; }
# Setup runs on its own after the module ends: wait (at most 10 s) until its mark holds what is
# expected, and print what it holds.
setup_mark() {
    tries=0
    while [ "$(cat "$VELMORA_MARK" 2> /dev/null)" != "$1" ] && [ "$tries" -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    cat "$VELMORA_MARK" 2> /dev/null
}

# ---- --help and --version: exit 0, nothing extracted, nothing run
run help --help
[ "$status" -eq 0 ] || fail "--help ended with $status"
for word in --list --check --target --noexec --quiet "Exit codes" " 3 " "255"; do
    grep -q -e "$word" "$WORK/help.out" || fail "--help does not mention $word"
done
empty "$WORK/help" || fail "--help extracted something"
[ ! -e "$VELMORA_MARK" ] || fail "--help ran Setup"

run version --version
[ "$status" -eq 0 ] || fail "--version ended with $status"
grep -q '^Velmora SFX module [0-9][0-9.]*' "$WORK/version.out" || fail "--version: $(cat "$WORK/version.out")"

# ---- command lines not understood: exit 7, a message naming the argument, nothing done
for args in "--bogus" "--target" "--list --check" "--target="; do
    # shellcheck disable=SC2086
    run bad $args
    [ "$status" -eq 7 ] || fail "'$args' ended with $status"
    grep -q -e "${args%% *}" "$WORK/bad.err" || fail "'$args': no message naming it"
    empty "$WORK/bad" || fail "'$args' extracted something"
done
[ ! -e "$VELMORA_MARK" ] || fail "a bad option ran Setup"

# ---- --list: title, entries with sizes, totals; nothing written
run list --list
[ "$status" -eq 0 ] || fail "--list ended with $status"
grep -q 'Demo Application 2.0' "$WORK/list.out" || fail "--list shows no title"
size=$(wc -c < "$TREE/docs/data.txt")
grep -Eq "^ +$size +$size .* stored  +docs/data.txt\$" "$WORK/list.out" || fail "--list: no line for docs/data.txt"
grep -Eq ' D\.\.\.\. .* docs$' "$WORK/list.out" || fail "--list: the folder is not marked"
grep -Eq '2 files, 1 folders$' "$WORK/list.out" || fail "--list: no totals"
empty "$WORK/list" || fail "--list wrote something"

# Encrypted headers: the password is asked for (here from standard input); a wrong one
# lists nothing and gives 3, no answer gives 255 (cancelled), the right one lists.
SFX_TEST_PASSWORD='Right-Pw' "$QUZPACK" a -hp --password-env SFX_TEST_PASSWORD "$WORK/hp.quz" "$TREE/." > /dev/null
"$QUZPACK" sfx --module "$MODULE" "$WORK/hp.quz" "$WORK/hp.run" > /dev/null
mkdir -p "$WORK/hp"
for case in "wrong-pw:3" ":255" "Right-Pw:0"; do
    # An empty password stands for no answer at all (the end of input).
    answer=${case%%:*}
    [ -z "$answer" ] || answer="$answer
"
    status=0
    (cd "$WORK/hp" && printf '%s' "$answer" | "$WORK/hp.run" --list > "$WORK/log" 2>&1) || status=$?
    [ "$status" -eq "${case##*:}" ] || fail "--list with password '${case%%:*}' ended with $status"
    if [ "${case##*:}" -eq 0 ]; then
        grep -Eq ' \* docs/data.txt$' "$WORK/log" || fail "--list: the encrypted entry is not marked"
    else
        grep -q 'docs/data.txt' "$WORK/log" && fail "--list with password '${case%%:*}' listed entries"
    fi
done
[ -z "$(ls -A "$WORK/hp")" ] || fail "--list of encrypted headers wrote something"

# ---- --check: every entry tested, nothing written, the summary
run check --check
[ "$status" -eq 0 ] || fail "--check ended with $status"
grep -q '^Testing docs/data.txt$' "$WORK/check.out" || fail "--check: no per-file line"
grep -q '^Tested 2 files, 1 folders' "$WORK/check.out" || fail "--check: no summary"
empty "$WORK/check" || fail "--check wrote something"
[ ! -e "$VELMORA_MARK" ] || fail "--check ran Setup"

# A damaged byte in the data: exit 3, nothing written
offset=$(grep -abo 'payload line 2000' "$WORK/setup.run" | head -n 1 | cut -d: -f1)
cp "$WORK/setup.run" "$WORK/damaged.run"
printf 'X' | dd of="$WORK/damaged.run" bs=1 seek="$offset" conv=notrunc 2> /dev/null
mkdir -p "$WORK/damaged"
status=0
(cd "$WORK/damaged" && "$WORK/damaged.run" --check < /dev/null > "$WORK/log" 2>&1) || status=$?
[ "$status" -eq 3 ] || fail "--check on damaged data ended with $status"
grep -q 'CRC failed in docs/data.txt' "$WORK/log" || fail "--check: the damage is not named"
empty "$WORK/damaged" || fail "--check on damaged data wrote something"

# ---- --target: a new folder chain instead of the script's Path; Setup still runs there
run target --target "$WORK/target/deep/er" -s
[ "$status" -eq 0 ] || fail "--target ended with $status"
cmp -s "$TREE/docs/data.txt" "$WORK/target/deep/er/docs/data.txt" || fail "--target: data.txt not extracted there"
[ ! -e "$WORK/target/app" ] || fail "--target: the script's Path was used"
[ "$(setup_mark "$(printf 'after\n-s')")" = "$(printf 'after\n-s')" ] || fail "--target: Setup got $(cat "$VELMORA_MARK")"
rm -f "$VELMORA_MARK"

run target-inline --target=inline --quiet
[ -f "$WORK/target-inline/inline/setup.sh" ] || fail "--target=DIR not used"
[ "$(setup_mark after)" = after ] || fail "--target=DIR: Setup got $(cat "$VELMORA_MARK")"
rm -f "$VELMORA_MARK"

# On a file: the folder is not accessible (exit 1), nothing is extracted or run
: > "$WORK/a-file"
run target-file --target "$WORK/a-file" -s
[ "$status" -eq 1 ] || fail "--target on a file ended with $status"
grep -q 'folder is not accessible' "$WORK/target-file.err" || fail "--target on a file: no message"
[ ! -e "$VELMORA_MARK" ] || fail "--target on a file ran Setup"

# ---- --noexec: the files only; Delete and Setup are left out and the log says so
mkdir -p "$WORK/noexec/app"
: > "$WORK/noexec/app/keep.old"
run noexec --noexec
[ "$status" -eq 0 ] || fail "--noexec ended with $status"
[ -f "$WORK/noexec/app/docs/data.txt" ] || fail "--noexec extracted nothing"
[ -e "$WORK/noexec/app/keep.old" ] || fail "--noexec carried out Delete"
[ ! -e "$VELMORA_MARK" ] || fail "--noexec ran Setup"
grep -q -- '--noexec' "$WORK/noexec.out" || fail "--noexec: the log does not say so"
grep -q 'run after extracting: setup.sh after' "$WORK/noexec.out" || fail "--noexec: the Setup line is not named"

# ---- --quiet: no per-file lines and no summary; the files are there
run quiet --quiet --noexec
[ "$status" -eq 0 ] || fail "--quiet ended with $status"
grep -q 'Extracting' "$WORK/quiet.out" && fail "--quiet still shows per-file lines"
grep -q '^Extracted ' "$WORK/quiet.out" && fail "--quiet still shows the summary"
[ -f "$WORK/quiet/app/docs/data.txt" ] || fail "--quiet extracted nothing"

# ---- without options: the summary line names files and destination
run plain --noexec
grep -q "^Extracted 2 files, 1 folders, .* into $WORK/plain/app\$" "$WORK/plain.out" || fail "no summary line"

# ---- "--" ends the options: what follows goes to Setup; options after -s are the tail
run dashes -- --prefix=/opt -s
[ "$status" -eq 0 ] || fail "'--' run ended with $status"
[ "$(setup_mark "$(printf 'after\n--prefix=/opt\n-s')")" = "$(printf 'after\n--prefix=/opt\n-s')" ] || fail "'--': Setup got $(cat "$VELMORA_MARK")"
rm -f "$VELMORA_MARK"
run tail -s --list
[ "$status" -eq 0 ] || fail "'-s --list' ended with $status"
[ -f "$WORK/tail/app/docs/data.txt" ] || fail "'-s --list' did not install"
[ "$(setup_mark "$(printf 'after\n-s\n--list')")" = "$(printf 'after\n-s\n--list')" ] || fail "'-s --list': Setup got $(cat "$VELMORA_MARK")"
echo "module options: ok"
