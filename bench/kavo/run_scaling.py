#!/usr/bin/env python3
"""Scaling benchmark of kavo against javac (--release 7) and ecj (-source 1.3 -target 1.1).

Usage: run_scaling.py [--build build/native] [--kavo path] [--runs 3] [--sizes 1,4,16]
                      [--packages 8000] [--classes 95] [--tools kavo,javac,ecj]

Trees (gen_scaling.py): the generated program (--classes classes of long methods, about 39,000
lines at 95) copied into 1, 4 and 16 packages of their own, and --packages packages of one small
class each. Every tree is compiled in one process by each tool in turn, --runs rounds (paired
runs: the tools alternate within a round, so load changes hit them alike), each into a fresh
output directory under /usr/bin/time. Prints the medians of wall time, CPU time (user + system)
and peak resident memory, and kavo's ratios to the others. All compile against the generated
class library (<build>/sdk/lib/classes.zip; javac against its own release-7 signatures).
Not part of CTest: run it by hand.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))


def timed(cmd, cwd):
    """Runs cmd under /usr/bin/time; answers (ok, wall s, cpu s, peak KB, output)."""
    p = subprocess.run(["/usr/bin/time", "-f", "@@ %e %U %S %M"] + cmd, cwd=cwd,
                       capture_output=True, text=True)
    line = [l for l in p.stderr.splitlines() if l.startswith("@@ ")][-1].split()
    return (p.returncode == 0, float(line[1]), float(line[2]) + float(line[3]), int(line[4]),
            p.stdout + p.stderr)


def commands(build, kavo):
    classes = os.path.join(build, "sdk", "lib", "classes.zip")
    return {
        "kavo": lambda out, files: [kavo, "-nowarn", "-classpath", classes, "-d", out] + files,
        "javac": lambda out, files: ["javac", "--release", "7", "-Xlint:-options", "-nowarn",
                                     "-J-Xss16m", "-d", out] + files,
        "ecj": lambda out, files: ["ecj", "-source", "1.3", "-target", "1.1", "-nowarn",
                                   "-bootclasspath", classes, "-d", out] + files,
    }


def sources(d):
    return sorted(os.path.join(r, f) for r, _, fs in os.walk(d) for f in fs if f.endswith(".java"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(ROOT, "build", "native"))
    p.add_argument("--kavo")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--sizes", default="1,4,16")
    p.add_argument("--packages", type=int, default=8000)
    p.add_argument("--classes", type=int, default=95)
    p.add_argument("--tools", default="kavo,javac,ecj")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    kavo = os.path.abspath(a.kavo or os.path.join(build, "compiler", "kavo"))
    tools = {k: v for k, v in commands(build, kavo).items() if k in a.tools.split(",")}
    work = tempfile.mkdtemp(prefix="kavo-scaling-")
    gen = os.path.join(HERE, "gen_scaling.py")
    try:
        trees = []
        for n in [int(x) for x in a.sizes.split(",") if x]:
            d = os.path.join(work, "tree%d" % n)
            subprocess.run([sys.executable, gen, "tree", d, "--sets", str(n), "--classes",
                            str(a.classes)], check=True, stdout=subprocess.DEVNULL)
            trees.append(("%dx" % n, d))
        if a.packages:
            d = os.path.join(work, "packages")
            subprocess.run([sys.executable, gen, "packages", d, "--packages", str(a.packages)],
                           check=True, stdout=subprocess.DEVNULL)
            trees.append(("%dpkg" % a.packages, d))
        results = {}
        for label, d in trees:
            files = sources(d)
            lines = sum(sum(1 for _ in open(f, encoding="latin-1")) for f in files)
            print("tree %s: %d files, %d lines" % (label, len(files), lines), flush=True)
            runs = {t: [] for t in tools}
            for _ in range(a.runs):
                for name, command in tools.items():
                    out = tempfile.mkdtemp(dir=work)
                    ok, wall, cpu, kb, text = timed(command(out, files), d)
                    written = sum(len(fs) for _, _, fs in os.walk(out))
                    shutil.rmtree(out, ignore_errors=True)
                    if not ok or written == 0:
                        print("  %s failed:\n%s" % (name, text[-1500:]), file=sys.stderr)
                    runs[name].append((wall, cpu, kb, ok and written > 0))
                    print("  %-6s %7.2f s wall %7.2f s cpu %8.1f MB" % (name, wall, cpu,
                                                                      kb / 1024.0), flush=True)
            for name, rs in runs.items():
                results[(label, name)] = tuple(statistics.median(r[i] for r in rs)
                                               for i in range(3)) + (all(r[3] for r in rs),)
        print()
        print("%-9s %-6s %9s %9s %9s %s" % ("tree", "tool", "wall s", "cpu s", "peak MB", "ok"))
        for (label, name), (wall, cpu, kb, ok) in results.items():
            print("%-9s %-6s %9.2f %9.2f %9.1f %s" % (label, name, wall, cpu, kb / 1024.0,
                                                      "yes" if ok else "FAILED"))
        print()
        for label, _ in trees:
            k = results.get((label, "kavo"))
            for other in ("javac", "ecj"):
                o = results.get((label, other))
                if k and o and k[0] > 0:
                    print("%-9s kavo vs %-5s wall %.1fx faster, cpu %.1fx, memory %.2f of it" %
                          (label, other, o[0] / k[0], o[1] / max(k[1], 1e-3), k[2] / o[2]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
