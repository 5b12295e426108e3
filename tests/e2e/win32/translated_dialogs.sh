#!/bin/sh
# A self-extractor packed with a translation table: the start dialog's caption and
# control texts come from the table, its size entry widens the dialog and its controls
# by a fifth, and an "RTL" layout entry mirrors the dialog. Measured against the same
# module without a table; Cancel ends each run. The keys come from `quzpack lang-template`.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree"
printf 'payload\n' >"$tree/payload.txt"
pack -m3 "$WORK/tree.quz" "$tree/."
"$QUZPACK" lang-template >"$WORK/template.txt" || fail "quzpack lang-template"

# translate COMMENT TEXT: the template's entry under the comment line COMMENT, given TEXT.
translate() {
    key=$(awk -v c="$1" 'found { print substr($0, 1, 8); exit } $0 == c { found = 1 }' "$WORK/template.txt")
    [ -n "$key" ] || fail "no template entry under \"$1\""
    printf '%s="%s"\n' "$key" "$2"
}

# German, ASCII only: the Windows module shows tables in the system's ANSI code page.
{
    translate '# STARTDLG: "Velmora self-extracting archive"' 'Velmora Selbstentpacker'
    translate '# STARTDLG: "&Destination folder"' '&Zielordner'
    translate '# STARTDLG: "Bro&wse..."' '&Durchsuchen...'
    translate '# STARTDLG: "Installation progress"' 'Installationsfortschritt'
    translate '# STARTDLG: "Install"' 'Installieren'
    translate '# STARTDLG: "Cancel"' 'Abbrechen'
    grep -A1 '^# STARTDLG size' "$WORK/template.txt" | tail -n 1 | sed 's/"100\*100"/"120*100"/'
    translate '# GETPASSWORD1: "Enter password"' 'Kennwort eingeben'
    translate '# GETPASSWORD1: "&Enter password for the encrypted file:"' '&Kennwort der verschluesselten Datei:'
    translate '# GETPASSWORD1: "Cancel"' 'Abbrechen'
    translate '# REPLACEFILEDLG: "Confirm file replace"' 'Ersetzen bestaetigen'
    translate '# REPLACEFILEDLG: "The following file already exists"' 'Diese Datei gibt es schon'
    translate '# REPLACEFILEDLG: "Would you like to replace the existing file"' 'Soll die vorhandene Datei'
    translate '# REPLACEFILEDLG: "with this one ?"' 'durch diese ersetzt werden?'
    translate '# REPLACEFILEDLG: "&Yes"' '&Ja'
    translate '# REPLACEFILEDLG: "&No"' '&Nein'
    translate '# message 128: "bytes"' 'Bytes'
} >"$WORK/de.txt"
grep -q '="120\*100"$' "$WORK/de.txt" || fail "no size entry in the table: $(cat "$WORK/de.txt")"
{ cat "$WORK/de.txt"; translate '# layout: "RTL" lays every dialog out right to left: "LTR"' 'RTL'; } >"$WORK/rtl.txt"

make_sfx "$WORK/tree.quz" "$WORK/plain.exe"
for table in de rtl; do
    "$QUZPACK" sfx -f --module "$MODULE" --lang "$WORK/$table.txt" "$WORK/tree.quz" "$WORK/$table.exe" >"$WORK/pack.out" 2>&1 ||
        fail "quzpack sfx --lang $table: $(cat "$WORK/pack.out")"
    ! grep -q warning "$WORK/pack.out" || fail "warnings for $table: $(cat "$WORK/pack.out")"
done

# edges TITLE ID: "left right" of a control, measured from the window's left and right edges.
edges() {
    set -- "$1" "$2" $(probe center "$1") $(probe frame "$1")
    window_left=$(($3 - $5 / 2))
    window_right=$((window_left + $5))
    rect=$(probe list "$1" | awk -F'|' -v id="$2" '$1 == id { print $5; exit }')
    [ -n "$rect" ] || fail "no control $2 in \"$1\""
    echo "$rect" | awk -F, -v l="$window_left" -v r="$window_right" '{ print $1 - l, r - $3 }'
}

mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/plain.exe"
wait_window "$START_TITLE"
set -- $(probe frame "$START_TITLE")
plain_width=$1 plain_height=$2 plain_style=$3
set -- $(probe frame "$START_TITLE" 1)
plain_button=$1 plain_button_height=$2
set -- $(edges "$START_TITLE" 101)
plain_combo_left=$1
keys Escape
expect_exit 255 30

GERMAN="Velmora Selbstentpacker"
start_module "$WORK/out" "$WORK/de.exe"
wait_window "$GERMAN"
screenshot translated-start-dialog-de-120x100
expect_text "$GERMAN" 1 "Installieren"
expect_text "$GERMAN" 2 "Abbrechen"
expect_text "$GERMAN" 102 "&Durchsuchen..."
probe list "$GERMAN" | grep -q '|&Zielordner$' || fail "label not translated: $(probe list "$GERMAN")"
probe list "$GERMAN" | grep -q '|Installationsfortschritt$' || fail "progress label not translated"
set -- $(probe frame "$GERMAN")
width=$1 height=$2 style=$3
set -- $(probe frame "$GERMAN" 1)
button=$1 button_height=$2
# The client area grows by a fifth in width only; the frame stays (the measure of the
# frame counts one pixel more than the window has, so both sizes may gain one).
grow=$((width - plain_width))
[ "$grow" -gt $((plain_width / 6)) ] && [ "$grow" -lt $((plain_width / 4)) ] ||
    fail "dialog width $plain_width -> $width, expected about a fifth more"
[ $((height - plain_height)) -ge 0 ] && [ $((height - plain_height)) -le 1 ] ||
    fail "dialog height $plain_height -> $height"
[ $((button * 100)) -ge $((plain_button * 115)) ] && [ $((button * 100)) -le $((plain_button * 125)) ] ||
    fail "Install button width $plain_button -> $button"
[ $((button_height - plain_button_height)) -le 1 ] && [ $((plain_button_height - button_height)) -le 1 ] ||
    fail "Install button height $plain_button_height -> $button_height"
[ $((0x$style & 0x400000)) = 0 ] || fail "mirrored without an RTL entry (exstyle $style)"
keys Escape
expect_exit 255 30

start_module "$WORK/out" "$WORK/rtl.exe"
wait_window "$GERMAN"
screenshot translated-start-dialog-rtl
set -- $(probe frame "$GERMAN")
[ $((0x$3 & 0x400000)) != 0 ] || fail "the RTL entry did not mirror the dialog (exstyle $3)"
[ $((0x$plain_style & 0x400000)) = 0 ] || fail "plain dialog mirrored (exstyle $plain_style)"
# Mirrored and scaled: the destination box keeps from the right edge what it kept from
# the left, a fifth more.
set -- $(edges "$GERMAN" 101)
expected=$((plain_combo_left * 6 / 5))
[ $(($2 - expected)) -le 3 ] && [ $((expected - $2)) -le 3 ] ||
    fail "mirrored destination box $2 px from the right edge, expected about $expected"
expect_text "$GERMAN" 1 "Installieren"
keys Escape
expect_exit 255 30
[ -z "$(ls -A "$WORK/out")" ] || fail "files appeared after a cancel"

# The prompts: an encrypted file that already exists asks for the password, then
# whether to replace it, both in German (and mirrored with the RTL table).
VELMORA_TEST_PASSWORD='Kennwort 7'
export VELMORA_TEST_PASSWORD
pack -m3 -p --password-env VELMORA_TEST_PASSWORD "$WORK/secret.quz" "$tree/."
for table in de rtl; do
    "$QUZPACK" sfx -f --module "$MODULE" --lang "$WORK/$table.txt" "$WORK/secret.quz" "$WORK/secret-$table.exe" >/dev/null ||
        fail "quzpack sfx --lang $table (encrypted)"
    rm -rf "$WORK/out" && mkdir "$WORK/out" && printf 'old\n' >"$WORK/out/payload.txt"
    start_module "$WORK/out" "$WORK/secret-$table.exe"
    wait_window "$GERMAN"
    keys Return
    wait_window "Kennwort eingeben"
    probe list "Kennwort eingeben" | grep -q '|&Kennwort der verschluesselten Datei:$' ||
        fail "password prompt not translated: $(probe list "Kennwort eingeben")"
    expect_text "Kennwort eingeben" 2 "Abbrechen"
    set -- $(probe frame "Kennwort eingeben")
    if [ "$table" = rtl ]; then
        [ $((0x$3 & 0x400000)) != 0 ] || fail "password prompt not mirrored"
    else
        [ $((0x$3 & 0x400000)) = 0 ] || fail "password prompt mirrored"
    fi
    type_text "$VELMORA_TEST_PASSWORD"
    screenshot translated-password-prompt-$table
    keys Return
    wait_window "Ersetzen bestaetigen"
    expect_text "Ersetzen bestaetigen" 108 "&Ja"
    case "$(control_text "Ersetzen bestaetigen" 105)" in *" Bytes") ;;
        *) fail "size line shows \"$(control_text "Ersetzen bestaetigen" 105)\"" ;; esac
    probe list "Ersetzen bestaetigen" | grep -q '|Diese Datei gibt es schon$' || fail "replace prompt not translated"
    screenshot translated-replace-prompt-$table
    click "Ersetzen bestaetigen" 108
    expect_exit 0 60
    same_tree "$tree" "$WORK/out"
done
note "ok"
