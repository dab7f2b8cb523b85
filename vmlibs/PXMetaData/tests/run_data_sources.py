#!/usr/bin/env python3
"""Lists ODBC data sources through NativeMetaData (PXMetaData) on qesdbkjv under Wine; checks every line.

usage: run_data_sources.py <wine-run> <kavo.exe> <sdk> <qesdbkjv.exe> <fixture dir> <work dir>

Wine's odbc32 hands the calls to unixODBC, which reads the user's data sources from the file
named by ODBCINI and then the system's from odbc.ini in the folder named by ODBCSYSINI; the
description of a source is its Driver value. The test writes both files, so the list is known,
and works out every array the program prints from the documented behaviour of SQLDataSources
(the text cut to the offered capacity less one, then a NUL; nothing written after the last
source) and of the library (byte 0 = low 8 bits of the text's length inside the array).
"""
import os
import subprocess
import sys

LONG_NAME = "Forty-character source name, abcdefghijk"
LONG_DRIVER = "".join("driver%03d-" % i for i in range(30))  # 300 characters
USER_SOURCES = [("Alpha", "Alpha Driver"), ("Beta source", "B"), (LONG_NAME, LONG_DRIVER)]
SYSTEM_SOURCES = [("System one", "System Driver 1.0")]
SOURCES = [(n.encode(), d.encode()) for n, d in USER_SOURCES + SYSTEM_SOURCES]


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def write_ini(path, sources):
    with open(path, "w") as f:
        for name, driver in sources:
            f.write(f"[{name}]\nDriver = {driver}\n\n")


class Array:
    """A Java byte array as the program holds it, or null."""

    def __init__(self, size):
        self.bytes = None if size == "null" else bytearray(int(size))

    def fill(self):
        if self.bytes is not None:
            self.bytes[:] = b"Z" * len(self.bytes)

    def usable(self):
        return self.bytes is not None and len(self.bytes) >= 2

    def put(self, text):
        offered = min(len(self.bytes) - 1, 32767)
        text = text[:offered - 1]
        self.bytes[1:1 + len(text) + 1] = text + b"\0"

    def recount(self):
        body = self.bytes[1:]
        n = body.index(0) if 0 in body else len(body)
        self.bytes[0] = n & 0xFF

    def describe(self):
        b = self.bytes
        if b is None:
            return "null"
        if not b:
            return "len=0"
        end = b.index(0, 1) if 0 in b[1:] else len(b)
        nul = end if end < len(b) else -1
        tail = sum(1 for x in b[nul + 1:] if x) if nul >= 0 else 0
        return f"len={len(b)} b0={b[0]} text={bytes(b[1:end]).hex()} nul={nul} tail={tail}"


class Enumeration:
    def __init__(self):
        self.position = 0

    def call(self, first, name, description):
        if not (name.usable() and description.usable()):
            ok = False
        else:
            if first:
                self.position = 0
            ok = self.position < len(SOURCES)
            if ok:
                name.put(SOURCES[self.position][0])
                description.put(SOURCES[self.position][1])
                self.position += 1
            name.recount()
            description.recount()
        return (f"call {str(first).lower()} {str(ok).lower()} name {name.describe()} "
                f"desc {description.describe()}"), ok


def expected_lines(args):
    lines = []
    i = 0
    while i < len(args):
        command = args[i]
        lines.append(f"{command} env nonzero")
        enumeration = Enumeration()
        if command == "list":
            name, description, refill = Array(args[i + 1]), Array(args[i + 2]), args[i + 3] == "1"
            i += 4
            first, ok = True, True
            while ok:
                if refill:
                    name.fill()
                    description.fill()
                line, ok = enumeration.call(first, name, description)
                lines.append(line)
                first = False
        else:
            odd_name, odd_description = Array(args[i + 1]), Array(args[i + 2])
            i += 3
            odd_name.fill()
            odd_description.fill()
            name, description = Array("64"), Array("64")
            for first, a, b in ((True, name, description), (False, odd_name, odd_description),
                                (False, name, description)):
                lines.append(enumeration.call(first, a, b)[0])
        lines.append(f"{command} free 0")
    return lines


def main():
    wine_run, kavo, sdk, launcher, fixtures, work = sys.argv[1:7]
    classes = os.path.join(work, "classes")
    system_dir = os.path.join(work, "system")
    os.makedirs(classes, exist_ok=True)
    os.makedirs(system_dir, exist_ok=True)
    user_ini = os.path.join(work, "user-odbc.ini")
    write_ini(user_ini, USER_SOURCES)
    write_ini(os.path.join(system_dir, "odbc.ini"), SYSTEM_SOURCES)
    env = dict(os.environ, ODBCINI=user_ini, ODBCSYSINI=system_dir)
    env.pop("CLASSPATH", None)
    compiled = subprocess.run([wine_run, kavo, "-quiet", "-d", winpath(classes), "DataSources.java",
                               os.path.join("tessaly", "pxvn", "metadata", "NativeMetaData.java")],
                              cwd=fixtures, env=dict(env, JAVA_HOME=sdk), capture_output=True, timeout=300)
    if compiled.returncode != 0:
        print("kavo failed:\n" + compiled.stdout.decode(errors="replace") + compiled.stderr.decode(errors="replace"))
        return 1

    args = ["list", "64", "400", "0",       # whole names and descriptions (300 characters: byte 0 = 44)
            "list", "64", "64", "1",        # refilled with 'Z': after the last source no NUL is written
            "list", "33", "10", "0",        # 32 bytes offered for names; descriptions cut inside the array
            "list", "40000", "40000", "1",  # 32,767 bytes offered, every source still listed
            "list", "32768", "32769", "0"]
    for odd in ("0", "1", "null"):
        args += ["odd", odd, "64", "odd", "64", odd]
    args += ["odd", "40000", "2"]
    expected = expected_lines(args)
    assert any("b0=44 text=" + LONG_DRIVER.encode().hex() + " nul=301 tail=0" in line for line in expected)
    got = subprocess.run([wine_run, launcher, "-classpath", winpath(classes), "DataSources"] + args,
                         capture_output=True, timeout=300, env=env)
    have = got.stdout.decode(errors="replace").splitlines()
    if got.returncode == 0 and have == expected:
        print(f"ok   {len(expected)} lines")
        return 0
    print(f"FAIL: exit {got.returncode}")
    for i in range(max(len(have), len(expected))):
        w = expected[i] if i < len(expected) else "<missing>"
        h = have[i] if i < len(have) else "<missing>"
        if w != h:
            print(f"  line {i + 1}:\n    expected: {w[:400]}\n    got:      {h[:400]}")
            break
    print("  stderr: " + got.stderr.decode(errors="replace")[-800:])
    return 1


if __name__ == "__main__":
    sys.exit(main())
