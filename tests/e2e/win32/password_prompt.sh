#!/bin/sh
# An encrypted archive: the first encrypted file brings up the password prompt; the
# password typed there serves the second file too, so the prompt comes once. With
# encrypted headers the prompt comes before the start dialog, while the script is read,
# and that password serves the files as well.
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

pack -m3 -hp --password-env VELMORA_TEST_PASSWORD "$WORK/hidden.quz" "$tree/."
make_sfx "$WORK/hidden.quz" "$WORK/hidden.exe"
mkdir "$WORK/hidden"
start_module "$WORK/hidden" "$WORK/hidden.exe"
wait_window "$PASSWORD_TITLE"
probe exists "$START_TITLE" && fail "the start dialog came before the password of the headers"
type_text "$VELMORA_TEST_PASSWORD"
keys Return
wait_window "$START_TITLE"
keys Return
expect_exit 0 60
same_tree "$tree" "$WORK/hidden"
note "ok"
