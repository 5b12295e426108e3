#!/bin/sh
# quzpack's command line: every refusal gives a clear message and a non-zero exit code,
# and leaves no file behind. $1 is the build folder.
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
Q="$BUILD/quzpack"
[ -x "$Q" ] || { echo "quzpack not built in $BUILD"; exit 1; }
WORK=$(mktemp -d)
trap 'chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

passed=0
failed=0

# expect NAME CODE TEXT -- command...: the command exits with CODE and says TEXT on stderr.
expect() {
    name=$1 code=$2 text=$3
    shift 4
    "$@" >out.txt 2>err.txt
    got=$?
    if [ "$got" -eq "$code" ] && grep -qF -- "$text" err.txt; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $name: exit $got (wanted $code), stderr:"
        sed 's/^/    /' err.txt
    fi
}

mkdir tree
echo hello >tree/a.txt
echo data >input.txt

expect "no command" 7 "no command given" -- "$Q"
expect "unknown command" 7 "unknown command" -- "$Q" z out.quz tree
expect "archive without inputs" 7 "needs an archive name" -- "$Q" a out.quz
expect "password on the command line" 7 "never taken from the command line" -- "$Q" a -psecret out.quz tree
expect "header password on the command line" 7 "never taken from the command line" -- "$Q" a -hpsecret out.quz tree
expect "bad volume size" 7 "not a size" -- "$Q" a -v 10x out.quz tree
expect "zero volume size" 7 "volume size of 0" -- "$Q" a -v 0 out.quz tree
expect "unknown option" 7 "unknown option" -- "$Q" a --frobnicate out.quz tree
expect "missing input" 2 "cannot read missing" -- "$Q" a out.quz missing
expect "missing comment file" 2 "comment file" -- "$Q" a -z nothere.txt out.quz tree
unset QUZPACK_NO_SUCH_VARIABLE
expect "empty password variable" 2 "holds no password" -- "$Q" a -p --password-env QUZPACK_NO_SUCH_VARIABLE out.quz tree

mkdir bad
echo x >'bad/what?.txt'
expect "name that cannot be stored" 2 "cannot store" -- "$Q" a out.quz bad
printf 'x' >"bad2$(printf '\001')"
expect "control character in a name" 2 "control character" -- "$Q" a out.quz "bad2$(printf '\001')"
rm -f "bad2$(printf '\001')"
mkdir -p one two && echo 1 >one/same.txt && echo 2 >two/same.txt
expect "two inputs under one name" 2 "same name" -- "$Q" a out.quz one/same.txt two/same.txt

echo old >exists.quz
expect "existing archive without -f" 2 "exists (use -f" -- "$Q" a exists.quz tree
[ "$(cat exists.quz)" = old ] || { failed=$((failed + 1)); echo "FAIL the existing archive was changed"; }
expect "archive over its own input" 2 "overwrite one of its inputs" -- "$Q" a -f input.txt input.txt
[ "$(cat input.txt)" = data ] || { failed=$((failed + 1)); echo "FAIL the input was changed"; }

mkdir locked && echo s >locked/secret.txt && chmod 000 locked
if [ "$(id -u)" != 0 ]; then
    expect "unreadable folder" 2 "cannot read" -- "$Q" a out.quz locked
fi
chmod 755 locked

expect "listing a file that is no archive" 2 "not a QUZ archive" -- "$Q" l input.txt
QUZPACK_TEST_PASSWORD=secret "$Q" a -hp --password-env QUZPACK_TEST_PASSWORD hidden.quz tree >/dev/null 2>&1
expect "encrypted headers without a password" 2 "headers are encrypted" -- "$Q" l hidden.quz
expect "encrypted headers with a wrong password" 2 "wrong password" -- \
    env QUZPACK_TEST_PASSWORD=wrong "$Q" l --password-env QUZPACK_TEST_PASSWORD hidden.quz

"$Q" a plain.quz tree >/dev/null 2>&1
printf 'MZ module with an archive signature Quz!\032\007\000 inside' >sigmodule
expect "module holding a signature" 2 "contains an archive signature" -- "$Q" sfx --module sigmodule plain.quz setup.exe
# Larger than the search window of any build (sanitizer builds widen it to 8 MiB).
head -c 9000000 /dev/zero >bigmodule
expect "module too large" 2 "must start within" -- "$Q" sfx --module bigmodule plain.quz setup.exe
printf '\177ELF small module' >elfmodule
expect "administrator rights for a Linux module" 2 "Windows modules only" -- "$Q" sfx --module elfmodule --admin plain.quz setup.run
expect "missing module" 2 "cannot read the module" -- "$Q" sfx --module nomodule plain.quz setup.exe
expect "self-extractor from a non-archive" 2 "does not start with a QUZ archive" -- "$Q" sfx --module elfmodule input.txt setup.run
"$Q" sfx --module elfmodule plain.quz setup.run >/dev/null 2>&1
expect "existing self-extractor without -f" 2 "exists (use -f" -- "$Q" sfx --module elfmodule plain.quz setup.run
expect "self-extractor over its module" 2 "overwrite one of the inputs" -- "$Q" sfx -f --module elfmodule plain.quz elfmodule

# Refusals leave no half-written or temporary files.
if ls | grep -q 'quzpack-.*\.tmp'; then
    failed=$((failed + 1))
    echo "FAIL temporary files were left behind"
fi
for f in out.quz setup.exe; do
    if [ -e "$f" ]; then
        failed=$((failed + 1))
        echo "FAIL $f was created by a refused command"
    fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
