#!/usr/bin/env python3
"""Runs check_trace.py over its fixtures (each names on its first line the fault it must report,
or "ok") and over real traces that must pass.

usage: self_test.py check_trace.py fixtures-dir [trace...]
"""
import os
import subprocess
import sys


def run(checker, path):
    p = subprocess.run([sys.executable, checker, path], capture_output=True)
    return p.returncode, p.stdout.decode("latin-1")


def main(argv):
    checker, fixtures, traces = argv[1], argv[2], argv[3:]
    failures = []
    names = sorted(n for n in os.listdir(fixtures) if n.endswith(".txt"))
    for name in names:
        path = os.path.join(fixtures, name)
        with open(path, "rb") as f:
            expect = f.readline().decode("latin-1").strip()[len("expect: "):]
        status, out = run(checker, path)
        if expect == "ok":
            if status != 0:
                failures.append("%s: expected to pass, got:\n%s" % (name, out))
        elif status != 1 or expect not in out:
            failures.append("%s: expected %r, got status %d:\n%s" % (name, expect, status, out))
    for path in traces:
        status, out = run(checker, path)
        if status != 0:
            failures.append("%s: expected to pass, got:\n%s" % (path, out))
    for f in failures:
        print(f)
    print("%d fixtures, %d traces, %d failures" % (len(names), len(traces), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
