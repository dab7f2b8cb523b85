#!/bin/sh
# Decompiles TWRES.DLL with windres and checks that its string table holds 170 strings with ids
# from 2 to 1024, among them the install folder with its single backslashes.
set -eu
rc=$(i686-w64-mingw32-windres -i "$1" -O rc)
ids=$(printf "%s\n" "$rc" | sed -n 's/^  *\([0-9][0-9]*\), ".*$/\1/p' | sort -n)
count=$(printf "%s\n" "$ids" | grep -c .)
first=$(printf "%s\n" "$ids" | head -n 1)
last=$(printf "%s\n" "$ids" | tail -n 1)
status=0
[ "$count" = 170 ] || { echo "string count $count, expected 170"; status=1; }
[ "$first" = 2 ] && [ "$last" = 1024 ] || { echo "ids run from $first to $last"; status=1; }
printf "%s\n" "$rc" | grep -qF '  406, "\\Program Files\\Tessaly\\Tarnhold"' ||
    { echo "string 406 differs"; status=1; }
echo "$count strings, ids $first to $last"
exit $status
