#!/usr/bin/env python3
"""Runs each Java test program on the installed JVM and on qesdbkjv under Wine; compares output.

usage: run_programs.py <javac> <java> <wine-run> <qesdbkjv.exe> <core-classes> <work dir> <sources...>
Standard output and the exit code must match; standard error (stack traces) is not compared.
A program with a <Name>.expected file beside it (one using natives of our own) is compared with
that file and exit code 0 instead of the JVM's run.

--strict (with --jit) also fails a case on any "JIT compiler:" line on standard error, on any
method (class initialisers aside) that the interpreter's invokers ran more than once, and when a
method the program names as hot (a source line "// hot: <name><signature>") was not
installed according to the control library's record (KOVALCTL_RECORD).
--jasmin=<jasmin> assembles the .j sources among the sources (their classes join the others).
"""
import os
import re
import subprocess
import sys

FAILURE = re.compile(r"JIT compiler: (.*?) ?\r?\n    method (\S+) of class (\S+)")


def strict_problems(name, source, err, record_path, interp_path):
    """What the strict mode finds wrong with one run."""
    problems = []
    for message, method, cls in FAILURE.findall(err):
        problems.append(f"JIT failure '{message}' in {cls}.{method}")
    for line in err.splitlines():
        if line.startswith("JIT compiler: (method"):
            problems.append("recompile notice: " + line)
    record = open(record_path, errors="replace").read() if os.path.exists(record_path) else ""
    for m in re.finditer(r"^after-compile (\S+): (.*)$", record, re.M):
        if m.group(2) != "installed":
            problems.append(f"compile of {m.group(1)} failed: {m.group(2)}")
    if os.path.exists(interp_path):
        for line in open(interp_path, errors="replace").read().splitlines():
            problems.append("interpreted more than once: " + line)
    if source.endswith(".java"):
        for hot in re.findall(r"//\s*hot:\s*(\S+)", open(source, errors="replace").read()):
            if f"after-compile {name}.{hot}: installed" not in record:
                problems.append(f"hot method {hot} not installed")
    return problems


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    javac, java, wine_run, launcher, core, work = sys.argv[1:7]
    sources = [a for a in sys.argv[7:] if not a.startswith("--")]
    options = ["-jit"] if "--jit" in sys.argv[7:] else []
    strict = "--strict" in sys.argv[7:]
    ecj = [a[len("--ecj="):] for a in sys.argv[7:] if a.startswith("--ecj=")]
    jasmin = [a[len("--jasmin="):] for a in sys.argv[7:] if a.startswith("--jasmin=")]
    classes = os.path.join(work, "classes")
    os.makedirs(classes, exist_ok=True)
    assembled = [s for s in sources if s.endswith(".j")]
    sources = [s for s in sources if not s.endswith(".j")]
    if assembled:
        subprocess.run([jasmin[0], "-d", classes] + assembled, check=True, capture_output=True)
    if ecj:
        # Java 1.1 class files (version 45.3, finally blocks as jsr/ret subroutines).
        subprocess.run([ecj[0], "-source", "1.3", "-target", "1.1", "-nowarn", "-bootclasspath", core, "-d",
                        classes] + sources, check=True)
    else:
        subprocess.run([javac, "-source", "8", "-target", "8", "-XDstringConcat=inline", "-Xlint:-options",
                        "-bootclasspath", core, "-classpath", classes, "-d", classes] + sources, check=True)
    failures = 0
    for source in sources:
        name = os.path.splitext(os.path.basename(source))[0]
        expected = os.path.splitext(source)[0] + ".expected"
        if os.path.exists(expected):
            with open(expected, "rb") as f:
                ref = subprocess.CompletedProcess([], 0, f.read(), b"")
        else:
            ref = subprocess.run([java, "-Xverify:all", "-cp", classes, name], capture_output=True, timeout=120)
        env = dict(os.environ)
        record = os.path.join(work, name + ".record")
        interp = os.path.join(work, name + ".interpreted")
        for path in (record, interp):
            if os.path.exists(path):
                os.remove(path)
        if strict:
            env["KOVALCTL_RECORD"] = winpath(record)
            env["JAVAVM_INTERPRETED_LIST"] = winpath(interp)
        got = subprocess.run([wine_run, launcher] + options + ["-classpath", winpath(classes), name],
                             capture_output=True, timeout=300, env=env)
        problems = []
        if strict:
            problems = strict_problems(name, source, got.stderr.decode(errors="replace"), record, interp)
        if ref.stdout == got.stdout and ref.returncode == got.returncode and not problems:
            print(f"ok   {name} ({len(ref.stdout.splitlines())} lines, exit {ref.returncode})")
            continue
        failures += 1
        print(f"FAIL {name}: exit {got.returncode}, the JVM's {ref.returncode}")
        for p in problems:
            print("  strict: " + p)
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
