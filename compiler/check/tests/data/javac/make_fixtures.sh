#!/bin/sh
# Rebuilds the class files of Outer.java with javac and sets their version bytes to 45.3.
set -e
cd "$(dirname "$0")"
rm -f ./*.class
javac --release 8 -g Outer.java
for f in ./*.class; do
    printf '\000\003\000\055' | dd of="$f" bs=1 seek=4 conv=notrunc status=none
done
ls ./*.class
