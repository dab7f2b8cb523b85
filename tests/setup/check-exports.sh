#!/bin/sh
# Checks with GNU objdump that TWINST.DLL exports exactly its three undecorated names at
# ordinals 1-3.
set -eu
dump=$(i686-w64-mingw32-objdump -p "$1")
base=$(printf "%s\n" "$dump" | sed -n 's/.*Ordinal Base[^0-9]*\([0-9][0-9]*\).*/\1/p' | head -n 1)
exports=$(printf "%s\n" "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *\([0-9][0-9]*\)\] \([^ ]*\).*$/\1 \2/p' |
    while read -r index name; do echo "$((index + base)) $name"; done | sort -n)
expected="1 TWCheckIPServicesEntry
2 TWAddIPServicesEntry
3 IsAdmin"
if [ "$exports" != "$expected" ]; then
    echo "TWINST exports (ordinal name):"
    echo "$exports"
    exit 1
fi
echo "$exports"
