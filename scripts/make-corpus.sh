#!/bin/sh
# Builds the compression benchmark corpus from files of this Debian machine:
#   build/corpus/text.bin    documentation (/usr/share/doc, uncompressed text files)
#                            followed by C headers (/usr/include), about 30 MB
#   build/corpus/binary.bin  shared libraries from /usr/lib, about 30 MB
# Files are taken in sorted path order, so the same machine image gives the same corpus.
# Quick when the corpus is already there.
set -eu
cd "$(dirname "$0")/.."
out=build/corpus
size=${CORPUS_BYTES:-31457280}
half=$((size / 2))
mkdir -p "$out"

is_text() { LC_ALL=C grep -Iq . "$1" 2>/dev/null; }

text_files() {
    find "$1" -type f ! -name '*.gz' ! -name '*.bz2' ! -name '*.xz' ! -name '*.zst' 2>/dev/null | LC_ALL=C sort |
        while IFS= read -r f; do is_text "$f" && printf '%s\n' "$f"; done
}

concat() { while IFS= read -r f; do cat "$f"; done; }

build() {
    name=$1
    shift
    if [ -f "$out/$name" ] && [ "$(stat -c %s "$out/$name")" -eq "$size" ]; then
        return
    fi
    "$@" >"$out/$name.tmp"
    mv "$out/$name.tmp" "$out/$name"
    echo "corpus: $out/$name $(stat -c %s "$out/$name") bytes"
}

make_text() {
    { text_files /usr/share/doc | concat | head -c "$half"; } 2>/dev/null || true
    { text_files /usr/include | concat | head -c "$((size - half))"; } 2>/dev/null || true
}

make_binary() {
    # Libraries of at most 8 MB, so that the corpus holds many different ones.
    { find /usr/lib -type f -name '*.so*' -size -8M 2>/dev/null | LC_ALL=C sort | concat | head -c "$size"; } 2>/dev/null || true
}

build text.bin make_text
build binary.bin make_binary
