#!/bin/sh
# The tables shipped with the packer (`--lang de`, `ru`, `ar`) on the Windows module,
# which draws its texts with the ANSI functions: the packer converts each table to the
# code page it names, and a system set up for that language shows it. The Russian start
# dialog in Cyrillic; then, in German and in Arabic (laid out right to left), one run
# through the licence, the replace and rename prompts and the next-volume prompt.
# Wine takes its code page from the Unix locale: the locales are made once, under the
# build folder, with localedef.
. "$(dirname "$0")/lib/common.sh"

command -v localedef >/dev/null || fail "localedef is needed to run Wine in other languages"
command -v iconv >/dev/null || fail "iconv is needed to read the probe's ANSI texts"

# use_locale NAME CODEPAGE: the Wine processes started from now on use the locale NAME
# (made when missing) and so the ANSI code page CODEPAGE; "" for Wine's default.
use_locale() {
    wineserver -k 2>/dev/null || true
    if [ -z "$1" ]; then
        unset LOCPATH LC_ALL
        CODEPAGE=CP1252
        return
    fi
    mkdir -p "$BUILD/locales"
    [ -d "$BUILD/locales/$1.UTF-8" ] || localedef -i "$1" -f UTF-8 "$BUILD/locales/$1.UTF-8" >/dev/null 2>&1 ||
        [ -d "$BUILD/locales/$1.UTF-8" ] || fail "localedef could not make $1.UTF-8"
    LOCPATH=$BUILD/locales LC_ALL=$1.UTF-8
    export LOCPATH LC_ALL
    CODEPAGE=$2
}

# text_of TITLE ID: the control's text in UTF-8 (the probe reads and writes ANSI).
text_of() {
    probe text "$1" "$2" | iconv -f "$CODEPAGE" -t UTF-8
}

# expect_shown TITLE ID TEXT
expect_shown() {
    shown=$(text_of "$1" "$2") || shown="(no such control)"
    [ "$shown" = "$3" ] || fail "control $2 of \"$1\" shows \"$shown\", expected \"$3\""
}

# expect_mirrored TITLE yes|no
expect_mirrored() {
    set -- "$1" "$2" $(probe frame "$1")
    if [ "$2" = yes ]; then
        [ $((0x$5 & 0x400000)) != 0 ] || fail "\"$1\" is not mirrored (exstyle $5)"
    else
        [ $((0x$5 & 0x400000)) = 0 ] || fail "\"$1\" is mirrored (exstyle $5)"
    fi
}

tree=$WORK/tree
mkdir -p "$tree"
printf 'first\n' >"$tree/a.txt"
head -c 300000 /dev/urandom >"$tree/big.bin"
pack -m3 "$WORK/small.quz" "$tree/a.txt"

# ---- Russian: the start dialog in Cyrillic
"$QUZPACK" sfx -f --module "$MODULE" --lang ru "$WORK/small.quz" "$WORK/ru.exe" >"$WORK/pack.out" 2>&1 ||
    fail "quzpack sfx --lang ru: $(cat "$WORK/pack.out")"
! grep -q warning "$WORK/pack.out" || fail "warnings for ru: $(cat "$WORK/pack.out")"
use_locale ru_RU CP1251
RU_TITLE="Самораспаковывающийся архив Velmora"
mkdir "$WORK/ru-out"
start_module "$WORK/ru-out" "$WORK/ru.exe"
wait_window "$RU_TITLE"
screenshot shipped-start-dialog-ru
expect_shown "$RU_TITLE" 1 "Установить"
expect_shown "$RU_TITLE" 2 "Отмена"
expect_shown "$RU_TITLE" 102 "&Обзор..."
probe list "$RU_TITLE" | iconv -f CP1251 -t UTF-8 | grep -q '|&Папка назначения$' ||
    fail "label not in Russian: $(probe list "$RU_TITLE" | iconv -f CP1251 -t UTF-8)"
keys Escape
expect_exit 255 30

# ---- German and Arabic: licence, replace, rename, next volume
LICENSE_TITLE="Software licence"
printf '%s\r\n' "License=$LICENSE_TITLE" '{' 'Terms of use.' '}' >"$WORK/script.txt"
pack -m0 -v 120k -z "$WORK/script.txt" "$WORK/arc.quz" "$tree/."

# one_run LANG START_TITLE ACCEPT REPLACE_TITLE RENAME_TITLE RENAME_LABEL VOLUME_TITLE MIRRORED
one_run() {
    lang=$1 start_title=$2 accept=$3 replace_title=$4 rename_title=$5 rename_label=$6
    volume_title=$7 mirrored=$8
    rm -rf "$WORK/disk" "$WORK/disk2" "$WORK/out"
    mkdir "$WORK/disk" "$WORK/disk2" "$WORK/out"
    "$QUZPACK" sfx -f --module "$MODULE" --lang "$lang" "$WORK/arc.part1.quz" "$WORK/disk/setup.exe" \
        >"$WORK/pack.out" 2>&1 || fail "quzpack sfx --lang $lang: $(cat "$WORK/pack.out")"
    ! grep -q warning "$WORK/pack.out" || fail "warnings for $lang: $(cat "$WORK/pack.out")"
    mv "$WORK/disk/setup.part2.quz" "$WORK/disk/setup.part3.quz" "$WORK/disk2/"
    printf 'old\n' >"$WORK/out/a.txt"

    start_module "$WORK/out" "$WORK/disk/setup.exe"
    wait_window "$LICENSE_TITLE"
    screenshot shipped-license-dialog-$lang
    expect_shown "$LICENSE_TITLE" 1 "$accept"
    expect_mirrored "$LICENSE_TITLE" "$mirrored"
    keys Return
    wait_window "$start_title"
    keys Return

    wait_window "$replace_title"
    expect_mirrored "$replace_title" "$mirrored"
    click "$replace_title" 110
    wait_window "$rename_title"
    screenshot shipped-rename-prompt-$lang
    probe list "$rename_title" | iconv -f "$CODEPAGE" -t UTF-8 | grep -q "|$rename_label\$" ||
        fail "rename prompt not translated: $(probe list "$rename_title" | iconv -f "$CODEPAGE" -t UTF-8)"
    expect_shown "$rename_title" 101 "a.txt"
    expect_mirrored "$rename_title" "$mirrored"
    type_text "renamed.txt"
    keys Return

    wait_window "$volume_title"
    screenshot shipped-next-volume-prompt-$lang
    expect_mirrored "$volume_title" "$mirrored"
    case "$(text_of "$volume_title" 101)" in *'setup.part2.quz') ;;
        *) fail "the prompt asks for \"$(text_of "$volume_title" 101)\"" ;; esac
    type_text "Z:$(echo "$WORK/disk2/setup.part2.quz" | tr '/' '\\')"
    keys Return
    expect_exit 0 60
    [ "$(cat "$WORK/out/a.txt")" = old ] || fail "the old a.txt was replaced ($lang)"
    cmp -s "$tree/a.txt" "$WORK/out/renamed.txt" || fail "a.txt was not extracted as renamed.txt ($lang)"
    cmp -s "$tree/big.bin" "$WORK/out/big.bin" || fail "big.bin was not extracted across the volumes ($lang)"
}

use_locale "" ""
one_run de "Velmora Selbstentpackendes Archiv" "Annehmen" "Ersetzen bestätigen" "Umbenennen" \
    "Datei umbenennen" "Nächstes Teilarchiv benötigt" no
use_locale ar_SA CP1256
one_run ar "أرشيف Velmora ذاتي الاستخراج" "أوافق" "تأكيد استبدال الملف" "إعادة تسمية" \
    "إعادة تسمية الملف" "الجزء التالي مطلوب" yes
note "ok"
