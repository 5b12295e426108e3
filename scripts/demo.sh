#!/bin/sh
# The main job: builds both modules and the packer, packs a small sample tree into one
# archive and two self-extractors (build/demo-setup.run for Linux, build/demo-setup.exe
# for Windows), runs each silently in a fresh folder (the Windows one under Wine in a
# virtual display) and compares what was extracted with the tree.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" --target sfx quzpack >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$(nproc)" --target sfx >/dev/null

BUILD=$ROOT/build/native
TREE=$ROOT/build/demo-tree
ARCHIVE=$ROOT/build/demo.quz
SETUP=$ROOT/build/demo-setup.run
SETUP_EXE=$ROOT/build/demo-setup.exe
OUT=$ROOT/build/demo-out
OUT_WINE=$ROOT/build/demo-out-wine

echo "== sample tree: $TREE"
rm -rf "$TREE" "$OUT" "$OUT_WINE" "$ARCHIVE" "$SETUP" "$SETUP_EXE"
mkdir -p "$TREE/docs/guides" "$TREE/данные"
printf 'Velmora demo\n\nThis tree was packed by quzpack and unpacked by the module.\n' > "$TREE/README.txt"
printf 'Install: run demo-setup.run, or demo-setup.run -s for a silent run.\n' > "$TREE/docs/INSTALL.txt"
printf 'Step %s\n' 1 2 3 4 5 6 7 8 9 > "$TREE/docs/guides/steps.txt"
printf 'Привет, мир\n' > "$TREE/данные/заметка.txt"
printf '日本語のテキスト\n' > "$TREE/docs/説明.txt"
awk 'BEGIN { for (i = 0; i < 2000; i++) printf "line %05d of a larger file\n", i }' > "$TREE/docs/log.txt"
: > "$TREE/empty.txt"

echo "== packing"
"$BUILD/quzpack" a -f "$ARCHIVE" "$TREE/."
"$BUILD/quzpack" sfx -f --module "$BUILD/sfx" "$ARCHIVE" "$SETUP"
"$BUILD/quzpack" sfx -f --module "$ROOT/build/win32/sfx.exe" "$ARCHIVE" "$SETUP_EXE"
"$BUILD/quzpack" l "$ARCHIVE"

echo "== running $SETUP --quiet -s in $OUT"
mkdir -p "$OUT"
status=0
(cd "$OUT" && "$SETUP" --quiet -s) || status=$?
echo "exit code: $status"

echo "== running $SETUP_EXE -s under Wine in $OUT_WINE"
mkdir -p "$OUT_WINE"
export WINEPREFIX="$ROOT/build/win32/wineprefix" WINEDEBUG=-all WINEARCH=win32
export WINEDLLOVERRIDES="mshtml=d;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    xvfb-run -a wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
fi
wine_status=0
(cd "$OUT_WINE" && xvfb-run -a wine "$SETUP_EXE" -s >/dev/null 2>&1) || wine_status=$?
wineserver -w 2>/dev/null || true
echo "exit code: $wine_status"

echo "== extracted"
(cd "$OUT" && find . -mindepth 1 | LC_ALL=C sort | while IFS= read -r path; do
    if [ -d "$path" ]; then
        printf '%12s  %s/\n' "-" "${path#./}"
    else
        printf '%12s  %s\n' "$(wc -c < "$path" | tr -d ' ')" "${path#./}"
    fi
done)

for out in "$OUT" "$OUT_WINE"; do
    if diff -r "$TREE" "$out" >/dev/null; then
        echo "== $out equals the packed tree"
    else
        echo "== $out differs from the packed tree" >&2
        exit 1
    fi
done
[ "$status" -eq 0 ] || exit "$status"
exit "$wine_status"
