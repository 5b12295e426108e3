#!/bin/sh
# Installs, as root on a fresh Debian machine, everything the build and the tests need.
# Idempotent: returns quickly when every package is already present.
set -eu

PACKAGES="cmake g++ make ninja-build googletest libgtest-dev zlib1g-dev xz-utils bzip2 zstd openssl \
  g++-mingw-w64-i686 wine wine32 xvfb xauth xdotool imagemagick clang python3 gnuplot-nox strace"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: run as root to install:$missing" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing
