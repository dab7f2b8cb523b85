#!/usr/bin/env python3
"""Compiles the evaluator support classes with javac and marks them as version 45.3 class files,
the only version kavo's class-file reader accepts (they use nothing a later version added).

usage: build_support.py javac output-dir stamp-file source.java...
"""
import pathlib
import shutil
import subprocess
import sys


def main():
    javac, out, stamp, *sources = sys.argv[1:]
    out = pathlib.Path(out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    subprocess.run([javac, "--release", "7", "-Xlint:-options", "-nowarn", "-d", str(out), *sources],
                   check=True)
    for f in out.rglob("*.class"):
        data = bytearray(f.read_bytes())
        data[4:8] = b"\x00\x03\x00\x2d"
        f.write_bytes(bytes(data))
    pathlib.Path(stamp).write_text("ok\n")


if __name__ == "__main__":
    main()
