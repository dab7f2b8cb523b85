#!/usr/bin/env python3
"""Writes ../assign_matrix.txt: which Java types are assignable to which, as ecj decides for
Java 1.3 source (no boxing).

Each pair becomes one assignment on its own line of a generated source; ecj's error lines
tell which assignments it rejects. Run once from this folder: python3 gen_assign_matrix.py
"""
import os
import re
import subprocess
import tempfile

TYPES = ["byte", "char", "short", "int", "long", "float", "double", "boolean",
         "Object", "Cloneable", "java.io.Serializable", "String", "Throwable", "Exception",
         "RuntimeException", "java.io.IOException", "int[]", "long[]", "Object[]", "String[]",
         "Cloneable[]", "int[][]", "Object[][]", "null"]
CONSTANTS = [("int", "127"), ("int", "128"), ("int", "-128"), ("int", "-129"), ("int", "-1"),
             ("int", "65535"), ("int", "65536"), ("int", "32767"), ("int", "-32768"),
             ("int", "-32769"), ("char", "'a'"), ("char", "'\\u00c8'"), ("char", "'\\uffff'"),
             ("long", "1L"), ("short", "(short)1"), ("byte", "(byte)-1")]
TARGETS = [t for t in TYPES if t != "null"]

def main():
    lines = ["class Matrix {"]
    checks = []
    for s in TYPES:
        for t in TARGETS:
            if s == "null":
                lines.append(f"  void m{len(lines)}() {{ {t} t = null; }}")
            else:
                lines.append(f"  void m{len(lines)}({s} s) {{ {t} t = s; }}")
            checks.append((len(lines), s, t))
    for (ty, lit) in CONSTANTS:
        for t in ["byte", "char", "short", "int", "long", "float", "double"]:
            lines.append(f"  void m{len(lines)}() {{ {t} t = {lit}; }}")
            checks.append((len(lines), f"{ty}={lit}", t))
    lines.append("}")
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "Matrix.java")
        with open(src, "w") as f:
            f.write("\n".join(lines) + "\n")
        res = subprocess.run(["ecj", "-1.3", "-nowarn", "-proceedOnError", "-maxProblems", "100000", "-d", d, src],
                             capture_output=True, text=True)
        out = res.stdout + res.stderr
    bad = {int(m.group(1)) for m in re.finditer(r"ERROR in .*Matrix\.java \(at line (\d+)\)", out)}
    with open("../assign_matrix.txt", "w") as f:
        f.write("# source target assignable(1/0), as ecj -1.3 decides; written by gen/gen_assign_matrix.py\n")
        for (line, s, t) in checks:
            f.write(f"{s.replace(' ', '')} {t} {0 if line in bad else 1}\n")

main()
