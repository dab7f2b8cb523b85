#!/usr/bin/env python3
"""Runs HostCalls (tokrahost's six natives) on qesdbkjv under Wine; checks every printed value.

usage: run_host_calls.py <wine-run> <kavo.exe> <sdk> <qesdbkjv.exe> <fixture dir> <work dir>

The fixture classes are compiled by kavo (under Wine, against the SDK's class library). Expected
values come from the host-operation formulas worked out here with Python's own calendar, clock
and zlib, never from the library under test; the runs use TZ=UTC, so local time is UTC.
"""
import datetime
import os
import random
import subprocess
import sys
import time
import zlib

EPOCH_1601_SECONDS = 11644473600  # 1601-01-01 to 1970-01-01
SOURCE_PATH = r"C:\src;D:\more sources\java;."


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def stamp(file_time):
    """A file time (100 ns since 1601) as 2-second units, rounded up."""
    return (file_time + 19999999) // 20000000


def dos_stamp(dos):
    date, tod = (dos >> 16) & 0xFFFF, dos & 0xFFFF
    try:
        when = datetime.datetime(1980 + (date >> 9), (date >> 5) & 15, date & 31,
                                 tod >> 11, (tod >> 5) & 63, (tod & 31) * 2)
    except ValueError:
        return -1
    seconds = (when - datetime.datetime(1601, 1, 1)) // datetime.timedelta(seconds=1)
    return stamp(seconds * 10**7)


def wrap64(v):
    v &= (1 << 64) - 1
    return v - (1 << 64) if v >> 63 else v


def offset_rounded(t):
    s = wrap64(t + (225 if t >= 0 else -225))
    remainder = abs(s) % 450 * (1 if s >= 0 else -1)  # sign of the dividend
    return s - remainder


def signed32(v):
    return v - (1 << 32) if v >= 1 << 31 else v


def dos_value(year, month, day, hour, minute, second):
    return signed32((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second // 2)


def raw_deflate(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def run(wine_run, launcher, classes, args, env):
    before = time.time_ns()
    got = subprocess.run([wine_run, launcher, "-classpath", winpath(classes), "HostCalls"] + args,
                         capture_output=True, timeout=300, env=env)
    after = time.time_ns()
    return got, before, after


def compare(label, got, expected):
    have = got.stdout.decode(errors="replace").splitlines()
    if got.returncode == 0 and have == expected:
        print(f"ok   {label}: {len(expected)} lines")
        return 0
    print(f"FAIL {label}: exit {got.returncode}")
    for i in range(max(len(have), len(expected))):
        w = expected[i] if i < len(expected) else "<missing>"
        h = have[i] if i < len(have) else "<missing>"
        if w != h:
            print(f"  line {i + 1}:\n    expected: {w[:300]}\n    got:      {h[:300]}")
            break
    print("  stderr: " + got.stderr.decode(errors="replace")[-800:])
    return 1


def main():
    wine_run, kavo, sdk, launcher, fixtures, work = sys.argv[1:7]
    classes = os.path.join(work, "classes")
    os.makedirs(classes, exist_ok=True)
    env = dict(os.environ, TZ="UTC")
    env.pop("CLASSPATH", None)
    compiled = subprocess.run([wine_run, kavo, "-quiet", "-d", winpath(classes), "HostCalls.java",
                               os.path.join("tessaly", "compiler", "util", "Host.java")],
                              cwd=fixtures, env=dict(env, JAVA_HOME=sdk), capture_output=True, timeout=300)
    if compiled.returncode != 0:
        print("kavo failed:\n" + compiled.stdout.decode(errors="replace") + compiled.stderr.decode(errors="replace"))
        return 1

    args, expected = [], []

    # DOS times: the edges, the Part's example, a spread across 1980-2107 and random words.
    rng = random.Random(26)
    dos_words = [0x00210000, dos_value(1980, 1, 1, 0, 0, 0), dos_value(2107, 12, 31, 23, 59, 58),
                 dos_value(2000, 2, 29, 12, 30, 44), dos_value(2100, 2, 28, 1, 2, 4),
                 0, dos_value(1981, 2, 29, 0, 0, 0), dos_value(2100, 2, 29, 0, 0, 0),
                 dos_value(1999, 4, 31, 0, 0, 0), signed32(13 << 21 | 1 << 16), signed32(1 << 21),
                 signed32(0x00210000 | 24 << 11), signed32(0x00210000 | 60 << 5), signed32(0x00210000 | 30)]
    for _ in range(160):
        year = rng.randint(1980, 2107)
        month = rng.randint(1, 12)
        day = rng.randint(1, 28 if month == 2 else 30)
        dos_words.append(dos_value(year, month, day, rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)))
    dos_words += [signed32(rng.getrandbits(32)) for _ in range(60)]
    for dos in dos_words:
        args += ["dos", str(dos)]
        expected.append(f"dos {dos} {dos_stamp(dos & 0xFFFFFFFF)}")
    assert dos_stamp(0x00210000) == 5980003200

    # Offsets: the Part's five, and values whose two slots are both in use.
    fixed = {224: 0, 225: 450, -225: -450, -224: 0, 675: 900}
    offsets = list(fixed) + [0, 449, -675, -676, 1 << 40, -(1 << 40) - 225, 9223372036854775807,
                             -9223372036854775808, -9223372036854775583]
    for t in offsets:
        want = offset_rounded(t)
        assert fixed.get(t, want) == want
        args += ["offset", str(t)]
        expected.append(f"offset {t} {want}")

    # File times set by the test: one on a 2-second boundary, one 100 ns later, a missing file.
    on_boundary = os.path.join(work, "on-boundary.txt")
    one_later = os.path.join(work, "one-later.txt")
    missing = os.path.join(work, "missing.txt")
    unix_seconds = 1234567890  # even: a 2-second boundary, since the 1601 offset is even too
    for path, extra_ns in ((on_boundary, 0), (one_later, 100)):
        with open(path, "w") as f:
            f.write("stamp\n")
        ns = unix_seconds * 10**9 + extra_ns
        os.utime(path, ns=(ns, ns))
    k = (unix_seconds + EPOCH_1601_SECONDS) * 10**7 // 20000000
    assert stamp((unix_seconds + EPOCH_1601_SECONDS) * 10**7) == k
    if os.path.exists(missing):
        os.remove(missing)
    for command, path, want in (("file", on_boundary, k), ("file", one_later, k + 1), ("file", missing, -1),
                                ("filesub", on_boundary, k), ("filesub", one_later, k + 1)):
        args += [command, winpath(path)]
        expected.append(f"{command} {winpath(path)} {want}")
    args.append("filenull")
    expected.append("filenull -1")

    # Raw deflate data from Python's zlib.
    data = bytes((i * 131 + (i >> 5)) % 251 for i in range(600)) + b"tokrahost inflates raw deflate data " * 20
    packed = raw_deflate(data)
    corrupt = bytes([packed[0] | 0x06]) + packed[1:]  # block type 3 is reserved: a data error
    cases = [(len(data), packed, "true " + data.hex()),
             (len(data) + 5, packed, "true " + (data + bytes(5)).hex()),  # room to spare
             (len(data) - 1, packed, "false"),  # zlib: Z_BUF_ERROR under Z_FINISH
             (len(data), packed[:-4], "false"),  # truncated input
             (len(data), corrupt, "false"),
             (0, raw_deflate(b""), "true ")]
    for out_length, stream, want in cases:
        args += ["inflate", str(out_length), stream.hex()]
        expected.append(f"inflate {out_length} {want}")
    args += ["inflatenullout", packed.hex(), "inflatenullin", "4"]
    expected += ["inflatenullout false", "inflatenullin false 00000000"]

    args += ["source", "now"]
    expected += [f"source \"{SOURCE_PATH}\"", None]
    got, before, after = run(wine_run, launcher, classes, args, dict(env, SOURCEPATH=SOURCE_PATH))
    # The system clock's local time has millisecond resolution: the earliest reading is the
    # first clock reading cut to the millisecond.
    low = stamp(before // 10**6 * 10**4 + EPOCH_1601_SECONDS * 10**7)
    high = stamp(after // 100 + EPOCH_1601_SECONDS * 10**7)
    lines = got.stdout.decode(errors="replace").splitlines()
    now_line = lines[-1] if lines else ""
    if now_line.startswith("now ") and low <= int(now_line[4:]) <= high:
        expected[-1] = now_line
    else:
        expected[-1] = f"now in [{low}, {high}]"
    failures = compare("all six natives", got, expected)

    unset = dict(env)
    unset.pop("SOURCEPATH", None)
    got, _, _ = run(wine_run, launcher, classes, ["source"], unset)
    failures += compare("getSourcePath unset", got, ["source null"])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
