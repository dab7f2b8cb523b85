#!/usr/bin/env python3
"""Speed and memory benchmark of kavo against javac (--release 7) and ecj (-source 1.3 -target 1.1).

Usage: run_bench.py [--build build/native] [--runs 5] [--classes 150] [--only generated|e2e]
                    [--instructions] [--kavo path] [--tools kavo,kavo-native,...]

Corpora: a large generated program (gen_program.py: many classes with long methods) compiled in
one process, and every program under tests/kavo-e2e/programs, one process per program (the
corpus's time is the sum of its processes, its memory the largest peak). Each compiler compiles
each corpus --runs times into a fresh output directory under /usr/bin/time -v; the medians of
wall time and peak resident memory are printed with the ratios kavo/other. All three compile
against the same generated class library (<build>/sdk/lib/classes.zip); javac uses its own
release-7 signatures, as --release requires. The kavo-trace column is kavo -native -printtree
(the whole back-end trace written too; target: at most 3x plain kavo). kavo -native (the native lowering into the stand-in
code generator, no -printtree) is measured in the same run against the build's runtime class
(<build>/sdk/classes), in the output folder as current directory (it makes "dump.xxx" there); its
median is compared with the plain compile's (limit: 1.5 times). --instructions also counts the
instructions of one plain and one -native compile of each corpus under valgrind, which the load
of a shared machine does not disturb. Not part of CTest: run it by hand.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def timed(cmd, cwd):
    """Runs cmd under /usr/bin/time -v; answers (ok, wall seconds, peak KB, output)."""
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, capture_output=True, text=True)
    err = p.stderr
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", err).group(1)
    seconds = 0.0
    for part in wall.split(":"):
        seconds = seconds * 60 + float(part)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", err).group(1))
    return p.returncode == 0, seconds, peak, p.stdout + err


def compilers(build, kavo=None):
    classes = os.path.join(build, "sdk", "lib", "classes.zip")
    kavo = kavo or os.path.join(build, "compiler", "kavo")
    runtime = os.path.join(build, "sdk", "classes")
    native_path = runtime + os.pathsep + classes
    return {
        "kavo": lambda out, files: [kavo, "-nowarn", "-classpath", classes, "-d", out] + files,
        "kavo-native": lambda out, files: [kavo, "-native", "-nowarn", "-classpath", native_path,
                                           "-d", out] + files,
        # -printtree: the whole back-end trace written to dump.xxx as well.
        "kavo-trace": lambda out, files: [kavo, "-native", "-printtree", "-nowarn", "-classpath",
                                          native_path, "-d", out] + files,
        "javac": lambda out, files: ["javac", "--release", "7", "-Xlint:-options", "-nowarn",
                                     "-d", out] + files,
        "ecj": lambda out, files: ["ecj", "-source", "1.3", "-target", "1.1", "-nowarn",
                                   "-bootclasspath", classes, "-d", out] + files,
    }


def java_files(d):
    return sorted(os.path.join(d, f) for f in os.listdir(d) if f.endswith(".java"))


def corpora(work, only, classes):
    found = {}
    if only in (None, "generated"):
        gen = os.path.join(work, "generated")
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "kavo", "gen_program.py"), gen,
                        "--classes", str(classes)], check=True, stdout=subprocess.DEVNULL)
        found["generated"] = [java_files(gen)]
    programs = os.path.join(ROOT, "tests", "kavo-e2e", "programs")
    if only in (None, "e2e") and os.path.isdir(programs):
        groups = [java_files(os.path.join(programs, p)) for p in sorted(os.listdir(programs))
                  if os.path.isdir(os.path.join(programs, p))]
        found["e2e"] = [g for g in groups if g]
    return found


# Compilers that write a file in the current directory: they run in the output folder.
IN_OUTPUT_FOLDER = {"kavo-native", "kavo-trace"}


def measure(command, groups, work, in_output=False):
    """One run of a corpus: total wall seconds, largest peak KB, failed groups."""
    total, peak, failed = 0.0, 0, 0
    for files in groups:
        out = tempfile.mkdtemp(dir=work)
        cwd = out if in_output else os.path.dirname(files[0])
        ok, seconds, kb, text = timed(command(out, files), cwd)
        if not ok or not any(f.endswith(".class") for _, _, fs in os.walk(out) for f in fs):
            failed += 1
            if os.environ.get("BENCH_VERBOSE"):
                print(text[-2000:], file=sys.stderr)
        shutil.rmtree(out, ignore_errors=True)
        total += seconds
        peak = max(peak, kb)
    return total, peak, failed


def instructions(command, groups, work, in_output=False):
    """Instructions executed by one run of a corpus under valgrind (None without valgrind)."""
    if not shutil.which("valgrind"):
        return None
    total = 0
    for files in groups:
        out = tempfile.mkdtemp(dir=work)
        cwd = out if in_output else os.path.dirname(files[0])
        p = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no",
                            "--cachegrind-out-file=/dev/null"] + command(out, files),
                           cwd=cwd, capture_output=True, text=True)
        shutil.rmtree(out, ignore_errors=True)
        m = re.search(r"I\s+refs:\s+([\d,]+)", p.stderr)
        if p.returncode != 0 or not m:
            return None
        total += int(m.group(1).replace(",", ""))
    return total


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(ROOT, "build", "native"))
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--classes", type=int, default=150)
    p.add_argument("--only", choices=["generated", "e2e"])
    p.add_argument("--instructions", action="store_true")
    # Another kavo binary (an earlier build, to compare), with the build's library and runtime.
    p.add_argument("--kavo")
    # Only these tools, comma-separated (kavo,kavo-native,kavo-trace,javac,ecj).
    p.add_argument("--tools")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    work = tempfile.mkdtemp(prefix="kavo-bench-")
    try:
        table, counts = {}, {}
        for corpus, groups in corpora(work, a.only, a.classes).items():
            lines = sum(sum(1 for _ in open(f, encoding="latin-1")) for g in groups for f in g)
            print("corpus %s: %d compile(s), %d files, %d lines" %
                  (corpus, len(groups), sum(len(g) for g in groups), lines))
            for name, command in compilers(build, a.kavo and os.path.abspath(a.kavo)).items():
                if a.tools and name not in a.tools.split(","):
                    continue
                walls, peaks, failures = [], [], 0
                for _ in range(a.runs):
                    wall, peak, failed = measure(command, groups, work,
                                                 name in IN_OUTPUT_FOLDER)
                    walls.append(wall)
                    peaks.append(peak)
                    failures = max(failures, failed)
                table[(corpus, name)] = (statistics.median(walls), statistics.median(peaks),
                                         failures, len(groups))
                if a.instructions and name.startswith("kavo"):
                    counts[(corpus, name)] = instructions(command, groups, work,
                                                          name in IN_OUTPUT_FOLDER)
        print()
        print("%-10s %-11s %12s %12s %10s %16s" %
              ("corpus", "tool", "wall ms", "peak MB", "failed", "instructions"))
        for (corpus, name), (wall, peak, failed, n) in table.items():
            count = counts.get((corpus, name))
            print("%-10s %-11s %12.0f %12.1f %7d/%d %16s" %
                  (corpus, name, wall * 1000, peak / 1024.0, failed, n,
                   "{:,}".format(count) if count else "-"))
        print()
        for corpus in sorted({c for c, _ in table}):
            k = table.get((corpus, "kavo"))
            for other in ("javac", "ecj"):
                o = table.get((corpus, other))
                if k and k[2]:
                    print("%-10s kavo/%-6s no ratio: kavo failed %d of %d compiles" %
                          (corpus, other, k[2], k[3]))
                elif k and o and k[0] > 0 and o[1] > 0:
                    print("%-10s kavo/%-6s time %.3f (%.1fx faster)  memory %.3f" %
                          (corpus, other, k[0] / o[0], o[0] / k[0], k[1] / o[1]))
        for corpus in sorted({c for c, _ in table}):
            k, nat = table.get((corpus, "kavo")), table.get((corpus, "kavo-native"))
            if k and nat and not k[2] and not nat[2] and k[0] > 0:
                line = "%-10s kavo -native / plain kavo: time %.2f (limit 1.5)" % (
                    corpus, nat[0] / k[0])
                ki, ni = counts.get((corpus, "kavo")), counts.get((corpus, "kavo-native"))
                if ki and ni:
                    line += "  instructions %.2f" % (ni / ki)
                print(line)
        for corpus in sorted({c for c, _ in table}):
            k, t = table.get((corpus, "kavo")), table.get((corpus, "kavo-trace"))
            if k and t and not k[2] and not t[2] and k[0] > 0:
                print("%-10s kavo -native -printtree / plain kavo: time %.2f (limit 3)" %
                      (corpus, t[0] / k[0]))
        if any(v[2] for (c, n), v in table.items() if n.startswith("kavo")):
            print("\nnote: kavo failed on some compiles (no class file or a non-zero exit);"
                  " its figures for that corpus do not cover a whole compile"
                  " (BENCH_VERBOSE=1 shows the output)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
