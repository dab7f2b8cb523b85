#!/usr/bin/env python3
"""Writes the source trees of the scaling benchmark.

Usage: gen_scaling.py tree <output dir> [--sets N] [--classes C]
       gen_scaling.py packages <output dir> [--packages P]

tree: N copies of the generated program of gen_program.py (C classes of long methods and a Main),
each copy in a package of its own (s0, s1, ...), under <output dir>/s<k>/. The copies are
independent, so the work grows with N and nothing else does.

packages: P packages (q0000, q0001, ...) of one small class each; every class imports java.util
on demand and uses the class of the package before it, so each compile lists many packages.

The trees are deterministic (same arguments, same text). Prints the number of files and lines.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_program  # noqa: E402


def write_tree(out, sets, classes):
    files = lines = 0
    for k in range(sets):
        d = os.path.join(out, "s%d" % k)
        os.makedirs(d, exist_ok=True)
        for c in range(classes):
            gen_program.write_class(d, c, 12, 25)
        main = ["public class Main {", "    public static void main(String[] args) {"]
        for c in range(classes):
            main.append("        System.out.println(\"Cls%d \" + new Cls%d().run());" % (c, c))
        main += ["    }", "}"]
        with open(os.path.join(d, "Main.java"), "w") as f:
            f.write("\n".join(main) + "\n")
        for name in os.listdir(d):
            path = os.path.join(d, name)
            with open(path) as f:
                text = f.read()
            with open(path, "w") as f:
                f.write("package s%d;\n\n" % k + text)
            files += 1
            lines += text.count("\n") + 2
    return files, lines


def write_packages(out, packages):
    lines = 0
    for p in range(packages):
        d = os.path.join(out, "q%04d" % p)
        os.makedirs(d, exist_ok=True)
        text = ["package q%04d;" % p, "", "import java.util.*;", "", "public class C {",
                "    public int v = %d;" % p, "", "    public int sum(Vector items) {",
                "        int s = v;",
                "        for (Enumeration e = items.elements(); e.hasMoreElements();)",
                "            s += e.nextElement().hashCode() & 7;"]
        if p > 0:
            text.append("        s += new q%04d.C().v;" % (p - 1))
        text += ["        return s;", "    }", "}"]
        with open(os.path.join(d, "C.java"), "w") as f:
            f.write("\n".join(text) + "\n")
        lines += len(text)
    return packages, lines


def main():
    p = argparse.ArgumentParser()
    p.add_argument("kind", choices=["tree", "packages"])
    p.add_argument("out")
    p.add_argument("--sets", type=int, default=1)
    p.add_argument("--classes", type=int, default=95)
    p.add_argument("--packages", type=int, default=8000)
    a = p.parse_args()
    if a.kind == "tree":
        files, lines = write_tree(a.out, a.sets, a.classes)
    else:
        files, lines = write_packages(a.out, a.packages)
    print("%d files, %d lines" % (files, lines))


if __name__ == "__main__":
    main()
