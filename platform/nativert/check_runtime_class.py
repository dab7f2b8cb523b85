#!/usr/bin/env python3
"""Checks the written tessaly.bin.runtime against the JDK's own tools: javap shows version 45.3
and every entry point as a public static method with the expected parameters; the JVM
(-Xverify:all) runs a program that calls entry points of each kind.

usage: check_runtime_class.py <java> <javap> <classes folder> <RuntimeClassUse.java>
"""
import re
import subprocess
import sys


def expected():
    names = {"java_alloc": 1, "java_alloc_array_constr": 3, "java_alloc_obj_array_constr": 2,
             "init_class": 1, "init_interface": 1, "declare_root": 1}
    for letter in "bhwd":
        names["java_alloc_array_1" + letter] = 1
    for n in range(1, 256):
        names["java_alloc_array_%da" % n] = n
    return names


def main(argv):
    java, javap, classes, use = argv[1:5]
    failures = []
    shown = subprocess.run([javap, "-v", "-cp", classes, "tessaly.bin.runtime"],
                           capture_output=True, text=True, check=True).stdout
    if "minor version: 3" not in shown or "major version: 45" not in shown:
        failures.append("not version 45.3")
    found = {}
    for m in re.finditer(r"^  public static \S+ (\w+)\(([^)]*)\);$", shown, re.M):
        params = [p for p in m.group(2).split(", ") if p]
        found[m.group(1)] = len(params)
        if m.group(1).startswith("java_alloc_array_") and m.group(1)[-1] in "abhwd" \
                and m.group(1) not in ("java_alloc_array_constr",):
            if any(p != "int" for p in params):
                failures.append(m.group(1) + " takes " + m.group(2))
    want = expected()
    if found != want:
        missing = sorted(set(want) - set(found))
        extra = sorted(set(found) - set(want))
        wrong = sorted(n for n in set(want) & set(found) if want[n] != found[n])
        failures.append("entry points differ: missing %s, extra %s, wrong arity %s"
                        % (missing[:5], extra[:5], wrong[:5]))
    run = subprocess.run([java, "-Xverify:all", "-cp", classes, use], capture_output=True,
                         text=True)
    if run.returncode != 0 or run.stdout.strip() != "ok":
        failures.append("JVM run: status %d: %s%s" % (run.returncode, run.stdout, run.stderr))
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("ok: %d entry points" % len(found))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
