#!/usr/bin/env python3
"""Compiles the inner-class programs of tests/kavo-e2e with kavo and checks, with javap -p, the
synthetic members that flattening gives them: the outer-instance field "this0", the captured
values "val$" + name, and the access methods "access$" + number + access code.

usage: check_names.py kavo javap sdk-dir programs-dir work-dir
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

# (program, class, patterns that javap -p must show)
EXPECTED = [
    ("inner_member", "Main", [
        # count: read (71), assigned (49), ++x (75), x++ (77), x-- (78), += (56), one number.
        r"final int access\$(\d+)71\(\);",
        r"final int access\$(\d+)49\(int\);",
        r"final int access\$(\d+)75\(\);",
        r"final int access\$(\d+)77\(\);",
        r"final int access\$(\d+)78\(\);",
        r"final int access\$(\d+)56\(int\);",
        r"final long access\$\d+58\(long\);",
        r"final int access\$\d+71\(int\);",             # twice(int)
        r"static final java.lang.String access\$\d+71\(java.lang.String\);",  # tag
        r"final void access\$\d+71\(java.lang.String\);",  # note
        r"static final java.lang.String access\$\d+49\(java.lang.String\);",  # label =
    ]),
    ("inner_member", "Main$Inner", [r"final Main this0;", r"Main\$Inner\(Main\);",
                                     r"final int access\$\d+71\(\);"]),
    ("inner_member", "Main$Inner$Deep", [r"final Main\$Inner this0;",
                                          r"Main\$Inner\$Deep\(Main\$Inner\);"]),
    ("inner_member", "Main$Nested", [r"Main\$Nested\(int\);"]),
    # Local classes are named outermost class, "$", a count, "$", the name; anonymous classes
    # outermost class, "$", their number.
    ("inner_local", "Main$1$Stepper", [r"final int val\$start;", r"final int val\$step;",
                                       r"final Main this0;", r"Main\$1\$Stepper\(int, int, Main\);"]),
    ("inner_local", "Main$4", [r"final int val\$add;", r"final Main\$Member this0;",
                               r"Main\$4\(int, Main\$Member\);"]),
    ("inner_protected", "Main", [r"final int access\$\d+77\(\);",
                                 r"final java.lang.String access\$\d+71\(java.lang.String\);",
                                 r"static final int access\$\d+71\(int\);"]),
]

# javac's name of the outer-instance field, which kavo's classes must not show.
FORBIDDEN = [r"this\$0"]


def main():
    kavo, javap, sdk, programs, work = sys.argv[1:]
    work = pathlib.Path(work)
    env = dict(os.environ, JAVA_HOME=sdk)
    env.pop("CLASSPATH", None)
    failures = []
    for program in sorted({p for p, _, _ in EXPECTED}):
        out = work / program
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir(parents=True)
        src = pathlib.Path(programs) / program
        sources = sorted(p.name for p in src.glob("*.java"))
        r = subprocess.run([kavo, "-quiet", "-d", str(out), *sources], cwd=src, env=env,
                           capture_output=True, text=True)
        if r.returncode != 0:
            failures.append(f"{program}: kavo failed: {r.stdout}{r.stderr}")
    for program, cls, patterns in EXPECTED:
        r = subprocess.run([javap, "-p", "-cp", str(work / program), cls], capture_output=True,
                           text=True)
        listing = r.stdout
        if r.returncode != 0:
            failures.append(f"{program} {cls}: javap failed: {r.stderr}")
            continue
        numbers = set()
        for p in patterns:
            m = re.search(p, listing)
            if not m:
                failures.append(f"{program} {cls}: no /{p}/ in\n{listing}")
            elif m.groups():
                numbers.add(m.group(1))
        if len(numbers) > 1:
            failures.append(f"{program} {cls}: one member got several access numbers {numbers}")
        for p in FORBIDDEN:
            if re.search(p, listing):
                failures.append(f"{program} {cls}: /{p}/ in\n{listing}")
    for f in failures:
        print("FAIL", f)
    print(f"{len(EXPECTED) - len(failures)} of {len(EXPECTED)} classes as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
