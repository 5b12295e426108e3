#!/bin/sh
# The script at work in the Windows module, silently: a Presetup program that is waited
# for and gets the module's command tail, Delete confined to the destination, a Setup
# program, a shortcut on the desktop, the destination remembered in the registry and read
# back by the next run, and temporary mode whose folder is gone after the run.
. "$(dirname "$0")/lib/common.sh"

win_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
# Text files written by batch files end their lines with CR LF.
text_of() { tr -d '\r' <"$1"; }

tree=$WORK/tree
mkdir -p "$tree"
printf '@echo %%*> "%%VELMORA_MARK%%"\r\n@cd>> "%%VELMORA_MARK%%"\r\n' >"$tree/setup.bat"
printf 'application\r\n' >"$tree/app.txt"
cat >"$WORK/script.txt" <<'SCRIPT'
SavePath
Path=.\out
Presetup=prep.bat one "two three"
Presetup=missing.exe
Delete=*.tmp
Delete=..\*
Delete=..\outside.tmp
Setup=setup.bat first
Shortcut=D,app.txt,Velmora Test,My application,App
SCRIPT
pack -m3 -z"$WORK/script.txt" "$WORK/app.quz" "$tree/."
make_sfx "$WORK/app.quz" "$WORK/setup.exe"

mkdir -p "$WORK/out"
printf '@echo %%*> presetup.txt\r\n' >"$WORK/out/prep.bat"
printf 'old\r\n' >"$WORK/out/old.tmp"
printf 'keep\r\n' >"$WORK/outside.tmp"
export VELMORA_MARK
VELMORA_MARK=$(win_path "$WORK/setup.txt")
wine reg delete 'HKCU\Software\Velmora SFX' /f >/dev/null 2>&1 || true

start_module "$WORK" "$WORK/setup.exe" -s /D=x
expect_exit 0 90
[ "$(text_of "$WORK/out/presetup.txt")" = 'one "two three" -s /D=x' ] ||
    fail "Presetup got \"$(text_of "$WORK/out/presetup.txt")\""
[ ! -e "$WORK/out/old.tmp" ] || fail "Delete left old.tmp"
[ "$(text_of "$WORK/outside.tmp")" = keep ] || fail "Delete reached outside the destination"
[ -f "$WORK/setup.exe" ] && [ -f "$WORK/script.txt" ] || fail "Delete removed files beside the destination"
[ "$(text_of "$WORK/out/app.txt")" = application ] || fail "app.txt not extracted"
wait_for_lines "$WORK/setup.txt" 2 || true  # Setup runs on after the module has ended
[ "$(text_of "$WORK/setup.txt")" = "$(printf 'first -s /D=x\n%s' "$(win_path "$WORK/out")")" ] ||
    fail "Setup got \"$(text_of "$WORK/setup.txt")\""
# The profile's folders may be links to the whole home folder: look only where a desktop
# shortcut can stand (users/NAME/Desktop/GROUP/App.lnk).
link=$(find -L "$WINEPREFIX/drive_c/users" "$HOME/Desktop" -maxdepth 4 -path '*Velmora Test/App.lnk' 2>/dev/null | head -n 1)
[ -n "$link" ] || fail "no shortcut App.lnk in a desktop folder"
rm -rf "$(dirname "$link")"
wine reg query 'HKCU\Software\Velmora SFX' /v out 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ[[:space:]]*out$' ||
    fail "destination not remembered"

# The next run proposes the remembered folder.
wine reg add 'HKCU\Software\Velmora SFX' /v out /t REG_SZ /d again /f >/dev/null 2>&1
start_module "$WORK" "$WORK/setup.exe" -s
expect_exit 0 90
[ "$(text_of "$WORK/again/app.txt")" = application ] || fail "the remembered destination was not used"
wine reg delete 'HKCU\Software\Velmora SFX' /f >/dev/null 2>&1 || true
link=$(find -L "$WINEPREFIX/drive_c/users" "$HOME/Desktop" -maxdepth 4 -path '*Velmora Test/App.lnk' 2>/dev/null | head -n 1)
[ -z "$link" ] || rm -rf "$(dirname "$link")"

# Temporary mode: extract into a fresh folder, run Setup there, remove the folder.
printf 'TempMode=Run it?@Installer\r\nSetup=setup.bat temp\r\n' >"$WORK/temp.txt"
pack -m3 -z"$WORK/temp.txt" "$WORK/temp.quz" "$tree/."
make_sfx "$WORK/temp.quz" "$WORK/temp.exe"
rm -f "$WORK/setup.txt"
start_module "$WORK" "$WORK/temp.exe" -s
expect_exit 0 90
wait_for_lines "$WORK/setup.txt" 2 || true
[ "$(text_of "$WORK/setup.txt" | head -n 1)" = "temp -s" ] || fail "temporary Setup got \"$(text_of "$WORK/setup.txt")\""
folder=$(text_of "$WORK/setup.txt" | tail -n 1)
case "$folder" in *\\QuzSFX[0-9]*) ;; *) fail "Setup ran in $folder" ;; esac
leftovers=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -name 'QuzSFX*' 2>/dev/null)
[ -z "$leftovers" ] || fail "temporary folder left behind: $leftovers"
note "ok"
