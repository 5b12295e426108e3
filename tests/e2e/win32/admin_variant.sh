#!/bin/sh
# The two module variants differ only in the manifest's execution level: sfx.exe runs as
# the invoking user, sfx-admin.exe asks for elevation, and `quzpack sfx --admin` turns
# the first into the second (apart from the header checksum, which Windows does not
# check for programs).
. "$(dirname "$0")/lib/common.sh"

ADMIN_MODULE=$BUILD/sfx-admin.exe
[ -f "$ADMIN_MODULE" ] || fail "no module at $ADMIN_MODULE"
grep -aq 'level="asInvoker"' "$MODULE" || fail "sfx.exe does not state asInvoker"
grep -aq 'level="requireAdministrator"' "$ADMIN_MODULE" || fail "sfx-admin.exe does not ask for elevation"
grep -aq 'Microsoft.Windows.Common-Controls' "$MODULE" || fail "no common controls 6 in the manifest"
[ "$(stat -c %s "$MODULE")" = "$(stat -c %s "$ADMIN_MODULE")" ] || fail "the variants differ in size"

mkdir "$WORK/tree"
printf 'x\n' >"$WORK/tree/x.txt"
pack "$WORK/tree.quz" "$WORK/tree/."
"$QUZPACK" sfx -f --admin --module "$MODULE" "$WORK/tree.quz" "$WORK/admin.exe" >/dev/null || fail "quzpack sfx --admin"

# Compare the module part, leaving out the PE checksum (4 bytes at 88 into the header).
size=$(stat -c %s "$ADMIN_MODULE")
pe=$(od -An -tu4 -j60 -N4 "$ADMIN_MODULE" | tr -d ' ')
checksum=$((pe + 88))
differences=$(cmp -l -n "$size" "$WORK/admin.exe" "$ADMIN_MODULE" | awk -v c="$checksum" \
    '$1 < c + 1 || $1 > c + 4 { n++ } END { print n + 0 }')
[ "$differences" = 0 ] || fail "quzpack sfx --admin does not give sfx-admin.exe ($differences bytes differ)"

# Both run: the elevated variant extracts silently as well (Wine grants the level).
"$QUZPACK" sfx -f --module "$ADMIN_MODULE" "$WORK/tree.quz" "$WORK/setup-admin.exe" >/dev/null
mkdir "$WORK/out"
start_module "$WORK/out" "$WORK/setup-admin.exe" /s
expect_exit 0 60
same_tree "$WORK/tree" "$WORK/out"
note "ok"
