#!/usr/bin/env python3
"""Runs the JIT kernels under the installed JVM (java -Xint and the client compiler alone,
-XX:TieredStopAtLevel=1) and, given --wine, under qesdbkjv -jit and -nojit through Wine; prints
the median wall time of each and the ratios; every run of a kernel must print the same line.

usage: run_bench.py [--runs N] [--only KERNEL] [--scale X]
                    [--wine <build>/jit/e2e --core <core classes> --wine-run scripts/wine-run]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KERNELS = ["Arith", "Sieve", "MatMul", "Calls", "Fields", "Arrays"]


def timed(cmd, env=None):
    start = time.monotonic()
    done = subprocess.run(cmd, capture_output=True, env=env, timeout=3600)
    elapsed = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"failed ({done.returncode}): {' '.join(cmd)}\n{done.stderr.decode(errors='replace')[-800:]}")
    return elapsed, done.stdout.decode(errors="replace").strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--only")
    ap.add_argument("--java", default="java")
    ap.add_argument("--javac", default="javac")
    ap.add_argument("--wine", help="folder with qesdbkjv.exe, the VM, the JIT and the control library")
    ap.add_argument("--core", help="the VM's core classes (classes.zip)")
    ap.add_argument("--wine-run", default=os.path.join(HERE, "..", "..", "scripts", "wine-run"))
    args = ap.parse_args()
    kernels = [k for k in KERNELS if not args.only or k == args.only]
    work = tempfile.mkdtemp(prefix="jitbench")
    compile_cmd = [args.javac, "-source", "8", "-target", "8", "-Xlint:-options", "-d", work]
    if args.core:
        compile_cmd += ["-bootclasspath", args.core, "-XDstringConcat=inline"]
    subprocess.run(compile_cmd + [os.path.join(HERE, "kernels", k + ".java") for k in kernels], check=True)
    configs = [("java -Xint", [args.java, "-Xint", "-cp", work]),
               ("java C1", [args.java, "-XX:TieredStopAtLevel=1", "-cp", work])]
    if args.wine:
        win = "Z:" + work.replace("/", "\\")
        launcher = os.path.join(args.wine, "qesdbkjv.exe")
        configs += [("qesdbkjv -jit", [args.wine_run, launcher, "-jit", "-classpath", win]),
                    ("qesdbkjv -nojit", [args.wine_run, launcher, "-nojit", "-classpath", win])]
    names = [c[0] for c in configs]
    print(f"{'kernel':8}" + "".join(f"{n:>18}" for n in names))
    for k in kernels:
        medians = []
        expected = None
        for name, cmd in configs:
            times = []
            for _ in range(args.runs):
                elapsed, out = timed(cmd + [k])
                if expected is None:
                    expected = out
                elif out != expected:
                    sys.exit(f"{k} under {name} printed {out!r}, expected {expected!r}")
                times.append(elapsed)
            medians.append(statistics.median(times))
        print(f"{k:8}" + "".join(f"{m:>17.2f}s" for m in medians))
        by = dict(zip(names, medians))
        ratios = [f"Xint/C1 {by['java -Xint'] / by['java C1']:.1f}x"]
        if "qesdbkjv -jit" in by:
            ratios.append(f"nojit/jit {by['qesdbkjv -nojit'] / by['qesdbkjv -jit']:.1f}x")
            ratios.append(f"jit/C1 {by['qesdbkjv -jit'] / by['java C1']:.1f}x")
        print(" " * 8 + "  ".join(ratios))
    return 0


if __name__ == "__main__":
    sys.exit(main())
