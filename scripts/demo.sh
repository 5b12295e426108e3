#!/bin/sh
# The main job: builds the module and the packer, packs a small sample tree into a
# self-extractor (build/demo-setup.run), runs it silently in a fresh folder and shows
# what was extracted.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" --target sfx quzpack

BUILD=$ROOT/build/native
TREE=$ROOT/build/demo-tree
ARCHIVE=$ROOT/build/demo.quz
SETUP=$ROOT/build/demo-setup.run
OUT=$ROOT/build/demo-out

echo "== sample tree: $TREE"
rm -rf "$TREE" "$OUT" "$ARCHIVE" "$SETUP"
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
"$BUILD/quzpack" sfx -f -m "$BUILD/sfx" "$ARCHIVE" "$SETUP"
"$BUILD/quzpack" l "$ARCHIVE"

echo "== running $SETUP -s in $OUT"
mkdir -p "$OUT"
status=0
(cd "$OUT" && "$SETUP" -s) || status=$?
echo "exit code: $status"

echo "== extracted"
(cd "$OUT" && find . -mindepth 1 | LC_ALL=C sort | while IFS= read -r path; do
    if [ -d "$path" ]; then
        printf '%12s  %s/\n' "-" "${path#./}"
    else
        printf '%12s  %s\n' "$(wc -c < "$path" | tr -d ' ')" "${path#./}"
    fi
done)

if diff -r "$TREE" "$OUT" >/dev/null; then
    echo "== the extracted tree equals the packed one"
else
    echo "== the extracted tree differs from the packed one" >&2
    exit 1
fi
exit "$status"
