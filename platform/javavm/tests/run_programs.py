#!/usr/bin/env python3
"""Runs each Java test program on the installed JVM and on qesdbkjv under Wine; compares output.

usage: run_programs.py <javac> <java> <wine-run> <qesdbkjv.exe> <core-classes> <work dir> <sources...>
Standard output and the exit code must match; standard error (stack traces) is not compared.
A program with a <Name>.expected file beside it (one using natives of our own) is compared with
that file and exit code 0 instead of the JVM's run.
"""
import os
import subprocess
import sys


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    javac, java, wine_run, launcher, core, work = sys.argv[1:7]
    sources = [a for a in sys.argv[7:] if not a.startswith("--")]
    options = ["-jit"] if "--jit" in sys.argv[7:] else []
    ecj = [a[len("--ecj="):] for a in sys.argv[7:] if a.startswith("--ecj=")]
    classes = os.path.join(work, "classes")
    os.makedirs(classes, exist_ok=True)
    if ecj:
        # Java 1.1 class files (version 45.3, finally blocks as jsr/ret subroutines).
        subprocess.run([ecj[0], "-source", "1.3", "-target", "1.1", "-nowarn", "-bootclasspath", core, "-d",
                        classes] + sources, check=True)
    else:
        subprocess.run([javac, "-source", "8", "-target", "8", "-XDstringConcat=inline", "-Xlint:-options",
                        "-bootclasspath", core, "-d", classes] + sources, check=True)
    failures = 0
    for source in sources:
        name = os.path.splitext(os.path.basename(source))[0]
        expected = os.path.splitext(source)[0] + ".expected"
        if os.path.exists(expected):
            with open(expected, "rb") as f:
                ref = subprocess.CompletedProcess([], 0, f.read(), b"")
        else:
            ref = subprocess.run([java, "-Xverify:all", "-cp", classes, name], capture_output=True, timeout=120)
        got = subprocess.run([wine_run, launcher] + options + ["-classpath", winpath(classes), name],
                             capture_output=True, timeout=300)
        if ref.stdout == got.stdout and ref.returncode == got.returncode:
            print(f"ok   {name} ({len(ref.stdout.splitlines())} lines, exit {ref.returncode})")
            continue
        failures += 1
        print(f"FAIL {name}: exit {got.returncode}, the JVM's {ref.returncode}")
        want = ref.stdout.decode(errors="replace").splitlines()
        have = got.stdout.decode(errors="replace").splitlines()
        for i in range(max(len(want), len(have))):
            w = want[i] if i < len(want) else "<missing>"
            h = have[i] if i < len(have) else "<missing>"
            if w != h:
                print(f"  line {i + 1}:\n    jvm: {w}\n    vm:  {h}")
                break
        print("  stderr: " + got.stderr.decode(errors="replace")[-800:])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
