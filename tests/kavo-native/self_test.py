#!/usr/bin/env python3
"""Runs check_trace.py over its fixtures (each names on its first line the fault it must report,
or "ok") and over real traces that must pass. With --javac and --javap, the fixtures of
fixtures/javap/ are checked against the class files javac makes of the Java sources there.

usage: self_test.py [--javac JAVAC --javap JAVAP] check_trace.py fixtures-dir [trace...]
"""
import argparse
import os
import subprocess
import sys
import tempfile


def run(checker, path, extra=()):
    p = subprocess.run([sys.executable, checker] + list(extra) + [path], capture_output=True)
    return p.returncode, p.stdout.decode("latin-1")


def check_fixtures(checker, folder, failures, extra=()):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".txt"))
    for name in names:
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            expect = f.readline().decode("latin-1").strip()[len("expect: "):]
        status, out = run(checker, path, extra)
        if expect == "ok":
            if status != 0:
                failures.append("%s: expected to pass, got:\n%s" % (name, out))
        elif status != 1 or expect not in out:
            failures.append("%s: expected %r, got status %d:\n%s" % (name, expect, status, out))
    return len(names)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--javac")
    parser.add_argument("--javap")
    parser.add_argument("checker")
    parser.add_argument("fixtures")
    parser.add_argument("traces", nargs="*")
    opts = parser.parse_args(argv[1:])
    failures = []
    count = check_fixtures(opts.checker, opts.fixtures, failures)
    if opts.javac and opts.javap:
        folder = os.path.join(opts.fixtures, "javap")
        with tempfile.TemporaryDirectory() as classes:
            sources = [os.path.join(folder, n) for n in sorted(os.listdir(folder))
                       if n.endswith(".java")]
            subprocess.run([opts.javac, "--release", "7", "-nowarn", "-d", classes] + sources,
                           check=True, capture_output=True)
            count += check_fixtures(opts.checker, folder, failures,
                                    ["--classes", classes, "--javap", opts.javap])
    for path in opts.traces:
        status, out = run(opts.checker, path)
        if status != 0:
            failures.append("%s: expected to pass, got:\n%s" % (path, out))
    for f in failures:
        print(f)
    print("%d fixtures, %d traces, %d failures" % (count, len(opts.traces), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
