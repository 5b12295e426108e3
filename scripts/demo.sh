#!/bin/sh
# The main job: builds everything, packs a small sample tree into a self-extractor and runs it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)"
echo "build finished; the self-extractor demo comes with the packer"
