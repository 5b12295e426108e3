#!/bin/sh
# Temporary mode with TMP and TEMP naming a folder that does not exist: GetTempPath points
# nowhere, the run finds the folder not accessible (exit code 1), and nothing is extracted
# into the current folder; Setup does not run.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree"
printf 'archived\r\n' >"$tree/app.txt"
printf 'TempMode\r\nOverwrite=1\r\nSetup=cmd /c echo ran>setup-ran.txt\r\n' >"$WORK/script.txt"
pack -m3 -z"$WORK/script.txt" "$WORK/temp.quz" "$tree/."
make_sfx "$WORK/temp.quz" "$WORK/setup.exe"

mkdir -p "$WORK/here"
printf 'mine\r\n' >"$WORK/here/app.txt"
# cmd hands the changed environment to the module and passes its exit code on.
start_module "$WORK/here" cmd /c 'set TMP=C:\no\such\folder&& set TEMP=C:\no\such\folder&& ..\setup.exe -s'
wait_window "Error" 40
case "$(probe list "Error")" in *'folder is not accessible'*) ;;
    *) fail "the box says: $(probe list "Error")" ;; esac
screenshot temp-folder-unusable
keys Return
expect_exit 1 60
[ "$(cat "$WORK/here/app.txt")" = "$(printf 'mine\r')" ] || fail "the user's file was replaced"
[ "$(ls -A "$WORK/here")" = app.txt ] || fail "extracted into the current folder: $(ls -A "$WORK/here")"
note "ok"
