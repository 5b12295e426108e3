#!/bin/sh
# Streams and security descriptors under Wine. Wine 8 has no alternate data streams: a
# name "file:stream" opens a plain file of that name beside the file, so the streams show
# up as files here, which makes the one-letter rule visible (".\a:info" lands next to a,
# not on a drive A:). Its SetFileSecurityW accepts a complete descriptor (owner, group,
# access list) and keeps nothing that can be seen from outside; it refuses one without
# an access list, which the module reports with a warning (exit 1) and no log line.
. "$(dirname "$0")/lib/common.sh"

tree=$WORK/tree
mkdir -p "$tree/docs"
printf 'a\r\n' >"$tree/a"
printf 'read me\r\n' >"$tree/docs/readme.txt"
printf 'locked\r\n' >"$tree/locked.txt"
touch -d "2020-02-03 04:05:06" "$tree/locked.txt"
chmod a-w "$tree/locked.txt"
printf '[ZoneTransfer]\r\nZoneId=3\r\n' >"$WORK/zone.txt"
# Owner and group Administrators (S-1-5-32-544), an access list allowing Everyone all.
printf '\001\000\004\200\024\000\000\000\044\000\000\000\000\000\000\000\064\000\000\000' >"$WORK/sd.bin"
printf '\001\002\000\000\000\000\000\005\040\000\000\000\040\002\000\000' >>"$WORK/sd.bin"
printf '\001\002\000\000\000\000\000\005\040\000\000\000\040\002\000\000' >>"$WORK/sd.bin"
printf '\002\000\034\000\001\000\000\000\000\000\024\000\377\001\037\000\001\001\000\000\000\000\000\001\000\000\000\000' >>"$WORK/sd.bin"
[ "$(wc -c <"$WORK/sd.bin")" -eq 80 ] || fail "could not make the descriptor"
# Only an owner: Wine refuses it.
printf '\001\000\000\200\024\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\001\001\000\000\000\000\000\001\000\000\000\000' >"$WORK/owner-only.bin"

# ---- streams written beside their files, descriptors accepted: exit 0
pack -m3 "$WORK/t.quz" "$tree/." --stream "a:info=$WORK/zone.txt" \
    --stream "docs/readme.txt:more=$WORK/zone.txt" --stream "locked.txt:note=$WORK/zone.txt" \
    --acl "a=$WORK/sd.bin" --acl "docs=$WORK/sd.bin"
make_sfx "$WORK/t.quz" "$WORK/setup.exe"
mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/setup.exe" -s
expect_exit 0 60
for name in a docs/readme.txt locked.txt; do
    cmp -s "$tree/$name" "$WORK/out/$name" || fail "$name differs"
done
cmp -s "$WORK/zone.txt" "$WORK/out/a:info" || fail "the stream of a is not beside it"
cmp -s "$WORK/zone.txt" "$WORK/out/docs/readme.txt:more" || fail "the stream of docs/readme.txt is not beside it"
# (test -w is always true for root: the mode bits tell)
case "$(stat -c %A "$WORK/out/locked.txt")" in
    *w*) fail "locked.txt is writable after its stream was written" ;;
esac
[ "$(stat -c %Y "$WORK/out/locked.txt")" = "$(stat -c %Y "$tree/locked.txt")" ] ||
    fail "locked.txt lost its time: $(stat -c %y "$WORK/out/locked.txt")"
note "streams beside their files, read-only and time kept"

# ---- a stream name that climbs out: refused (exit 3), nothing outside the destination
pack -m0 "$WORK/h.quz" "$tree/a" --stream "a:..\\..\\evil=$WORK/zone.txt"
make_sfx "$WORK/h.quz" "$WORK/hostile.exe"
mkdir -p "$WORK/h/x/out"
start_module "$WORK/h/x/out" "$WORK/hostile.exe" -s
expect_exit 3 60
[ "$(cd "$WORK/h" && find . | LC_ALL=C sort | tr '\n' ' ')" = ". ./x ./x/out ./x/out/a " ] ||
    fail "hostile stream wrote: $(cd "$WORK/h" && find .)"
note "hostile stream name refused"

# ---- a descriptor the system refuses: a warning, the file stays
pack -m0 "$WORK/r.quz" "$tree/a" --acl "a=$WORK/owner-only.bin"
make_sfx "$WORK/r.quz" "$WORK/refused.exe"
mkdir "$WORK/r"
start_module "$WORK/r" "$WORK/refused.exe" -s
expect_exit 1 60
cmp -s "$tree/a" "$WORK/r/a" || fail "a differs after the refused descriptor"
note "refused descriptor: warning"
note "ok"
