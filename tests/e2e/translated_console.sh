#!/bin/sh
# The native module finds a translation table in its own file, the same way the Windows
# module does, and shows its messages translated on a terminal (UTF-8 text). The same
# self-extractor without a table shows its own English texts. With the German table
# shipped with the packer every question, the licence pager, the review of the script's
# lines, the summary, --help and --version are German too.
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
    # On a terminal the destination is confirmed: Enter keeps the current folder.
    "$TERMINAL" --answer "Press Enter to install=>" "$WORK/log" "$1" || fail "module on a terminal failed"
    cd "$WORK"
}

run "$WORK/de.run"
grep -q 'Entpacke datei.txt …' "$WORK/log" || fail "no translated line"
grep -q 'Extracting' "$WORK/log" && fail "an untranslated line"
[ "$(cat "$WORK/out/datei.txt")" = payload ] || fail "datei.txt was not extracted"
run "$WORK/plain.run"
grep -q 'Extracting datei.txt' "$WORK/log" || fail "the module without a table does not show its own English text"

# ---- the shipped German table: the console's own questions and words
{
    printf 'Title=Demo\nPath=.\\ziel\nDelete=*.bak\nLicense=Lizenz\n{\n'
    i=1
    while [ $i -le 30 ]; do printf 'Zeile %d der Lizenz\n' $i; i=$((i + 1)); done
    printf '}\n'
} > "$WORK/script.txt"
"$QUZPACK" a -f -m0 -z"$WORK/script.txt" "$WORK/script.quz" "$WORK/tree/." > /dev/null
"$QUZPACK" sfx -f --module "$MODULE" --lang de "$WORK/script.quz" "$WORK/shipped.run" > "$WORK/pack.out" 2>&1 ||
    fail "quzpack sfx --lang de: $(cat "$WORK/pack.out")"
if grep -qv '^wrote ' "$WORK/pack.out"; then fail "warnings for the shipped table: $(cat "$WORK/pack.out")"; fi
rm -rf "$WORK/out" && mkdir -p "$WORK/out/ziel" && cd "$WORK/out"
printf 'alt\n' > ziel/datei.txt
: > ziel/alt.bak
# Each answer is typed once its German question has appeared, in this order.
# A question nobody answers (perhaps asked in English) ends the run after a minute.
"$TERMINAL" --answer "-- weiter: Eingabetaste=>" --answer "Nehmen Sie die Lizenz an? [y = ja / N = nein]=>y" \
    --answer "Eingabetaste: dorthin installieren; einen anderen Ordner eingeben; q: beenden: =>" \
    --answer "[y] ja, [n] nein, [a] alle, [e] keine, [r] umbenennen, [c] abbrechen: =>y" \
    "$WORK/log" "$WORK/shipped.run" ||
    fail "the German run on a terminal failed: $(tr -d '\r' < "$WORK/log" | tail -n 5)"
cd "$WORK"
for text in "Zielordner: $WORK/out/ziel" "im Zielordner löschen: *.bak" "Entpacke datei.txt" \
    "gibt es schon. Durch die Datei mit 8 Bytes, geändert am" "1 Dateien und 0 Ordner entpackt"; do
    grep -qF "$text" "$WORK/log" || fail "no \"$text\" on the terminal: $(cat "$WORK/log")"
done
for english in "Destination" "Press Enter" "Do you accept" "-- more" "exists. Replace" "Extracted"; do
    ! grep -qF "$english" "$WORK/log" || fail "English \"$english\" on the German terminal"
done
[ "$(cat "$WORK/out/ziel/datei.txt")" = payload ] || fail "datei.txt was not replaced"
[ ! -e "$WORK/out/ziel/alt.bak" ] || fail "Delete did not act"
# --help and --version read the table before they answer.
"$WORK/shipped.run" --help > "$WORK/help.txt" || fail "--help of the German module failed"
grep -q '^Aufruf: .*\[OPTIONEN\]' "$WORK/help.txt" || fail "--help is not German: $(head -n 3 "$WORK/help.txt")"
grep -q '^  255  vom Benutzer abgebrochen$' "$WORK/help.txt" || fail "the exit codes are not German"
"$WORK/shipped.run" --version | grep -q ' Modul .*(Linux-Konsole)$' || fail "--version is not German"
echo "translated console: ok"
