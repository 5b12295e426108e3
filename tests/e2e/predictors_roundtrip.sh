#!/bin/sh
# The packer's image and sound predictors through the native module: generated 24-bit
# bitmaps (rows of whole pixels, and rows padded by one byte) and PCM sounds (16-bit
# stereo, 8-bit mono) are packed with the predictor forced, with delta, with no filter
# and with the automatic choice, plain and solid; each archive is extracted silently and
# compared with its input. Prints the archive sizes; the predictors and the automatic
# choice must pack smaller than no filter.
# usage: predictors_roundtrip.sh BUILD_FOLDER
set -eu
. "$(dirname "$0")/lib/common.sh"

make_media() { python3 "$(dirname "$0")/lib/make_media.py" "$@"; }
mkdir -p "$WORK/image" "$WORK/padded" "$WORK/stereo" "$WORK/mono" "$WORK/all"
make_media bmp "$WORK/image/sky.bmp" 512 384
make_media bmp "$WORK/padded/sky.bmp" 509 384
make_media wav "$WORK/stereo/tone.wav" 200000 2 16
make_media wav "$WORK/mono/tone.wav" 200000 1 8
cp "$WORK/image/sky.bmp" "$WORK/all/sky.bmp"
cp "$WORK/padded/sky.bmp" "$WORK/all/padded.bmp"
cp "$WORK/stereo/tone.wav" "$WORK/all/stereo.wav"
cp "$WORK/mono/tone.wav" "$WORK/all/mono.wav"

# roundtrip NAME FOLDER MODE [extra packer options]: pack, extract, compare; prints the size.
roundtrip() {
    name=$1 folder=$2 mode=$3
    shift 3
    archive=$WORK/$name.quz
    "$QUZPACK" a -m3 --filter="$mode" "$@" "$archive" "$folder/." > /dev/null
    "$QUZPACK" sfx --module "$MODULE" "$archive" "$WORK/$name.run" > /dev/null
    out=$WORK/out-$name
    mkdir "$out"
    status=0
    (cd "$out" && "$WORK/$name.run" -s < /dev/null > "$WORK/log" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$name: the module ended with $status"
    diff -r "$folder" "$out" > /dev/null || fail "$name: extracted files differ"
    rm -rf "$out" "$WORK/$name.run"
    stat -c %s "$archive"
}

# group LABEL PREDICTOR DELTA: sizes with the predictor, delta, no filter and auto.
group() {
    label=$1 predictor=$2 delta=$3
    folder=$WORK/$label
    input=$(cat "$folder"/* | wc -c)
    with=$(roundtrip "$label-$predictor" "$folder" "$predictor")
    by_delta=$(roundtrip "$label-delta" "$folder" "$delta")
    without=$(roundtrip "$label-off" "$folder" off)
    auto=$(roundtrip "$label-auto" "$folder" auto)
    printf '%-7s input %7s  %-5s %7s  %-7s %7s  no filter %7s  auto %7s\n' \
        "$label" "$input" "$predictor" "$with" "$delta" "$by_delta" "$without" "$auto"
    [ "$with" -lt "$without" ] || fail "$label: the $predictor filter did not pack smaller"
    [ "$auto" -lt "$without" ] || fail "$label: the automatic choice did not pack smaller"
}

group image rgb delta:3
group padded rgb delta:3
group stereo audio delta:4
group mono audio delta:1

# All four in one archive, plain and solid: filter numbers of both kinds are reused.
for mode in auto rgb audio; do
    roundtrip "all-$mode" "$WORK/all" "$mode" > /dev/null
    roundtrip "all-$mode-solid" "$WORK/all" "$mode" -s > /dev/null
done
echo "predictors round trip: ok"
