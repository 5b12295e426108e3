#!/bin/sh
# An encrypted archive: the first encrypted file brings up the password prompt; the
# password typed there serves the second file too, so the prompt comes once.
. "$(dirname "$0")/lib/common.sh"

PASSWORD_TITLE="Enter password"
tree=$WORK/tree
mkdir -p "$tree/inner"
seq 1 30000 >"$tree/first.txt"
head -c 50000 /dev/urandom >"$tree/inner/second.bin"
VELMORA_TEST_PASSWORD='Correct horse 7'
export VELMORA_TEST_PASSWORD
pack -m3 -p --password-env VELMORA_TEST_PASSWORD "$WORK/secret.quz" "$tree/."
make_sfx "$WORK/secret.quz" "$WORK/setup.exe"

mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/setup.exe"
wait_window "$START_TITLE"
keys Return
wait_window "$PASSWORD_TITLE"
expect_focus "$PASSWORD_TITLE" 101
type_text "$VELMORA_TEST_PASSWORD"
screenshot password-prompt
keys Return
expect_exit 0 60
same_tree "$tree" "$WORK/out"
note "ok"
