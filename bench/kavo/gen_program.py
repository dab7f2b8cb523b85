#!/usr/bin/env python3
"""Writes a large Java 1.1 program for the compiler benchmark: many classes with long methods.

Usage: gen_program.py <output dir> [--classes N] [--methods M] [--statements S]

The program is deterministic (same arguments, same text). Class Main runs every class and prints
one checksum line per class, so the outputs of differently compiled builds can be compared.
"""
import argparse
import os


def method_body(c, m, statements):
    """The statements of method m of class c: loops, switches, conditionals, arrays, strings,
    long and double arithmetic and calls, each block a few lines."""
    lines = []
    lines.append("        int acc = a ^ %d;" % (c * 31 + m))
    lines.append("        long wide = (long) b * %dL;" % (m + 3))
    lines.append("        double real = a / %d.0;" % (m + 2))
    lines.append("        int[] cells = new int[%d];" % (8 + m % 5))
    lines.append("        StringBuffer text = new StringBuffer();")
    k = 0
    while len(lines) < statements:
        v = (c * 7 + m * 13 + k) % 11
        if v == 0:
            lines.append("        for (int i = 0; i < cells.length; i++) {")
            lines.append("            cells[i] = acc + i * %d;" % (k + 1))
            lines.append("            acc += cells[i] >> 1;")
            lines.append("        }")
        elif v == 1:
            lines.append("        switch ((acc & 0x7fffffff) %% %d) {" % (4 + k % 3))
            lines.append("            case 0: acc += %d; break;" % k)
            lines.append("            case 1: acc -= %d; break;" % (k * 2))
            lines.append("            case 2: acc ^= %d; break;" % (k * 3 + 1))
            lines.append("            default: acc = acc * 3 + 1;")
            lines.append("        }")
        elif v == 2:
            lines.append("        if (acc > %d && b != %d) {" % (k * 100, k))
            lines.append("            acc = acc - b;")
            lines.append("        } else if (acc < -%d || b == 0) {" % (k * 50))
            lines.append("            acc = acc + %d;" % (k + 7))
            lines.append("        } else {")
            lines.append("            acc = ~acc;")
            lines.append("        }")
        elif v == 3:
            lines.append("        wide = wide * 31L + acc;")
            lines.append("        wide ^= wide >>> %d;" % (k % 31 + 1))
        elif v == 4:
            lines.append("        real = real * 1.5 + acc %% %d;" % (k + 3))
            lines.append("        if (real > 1.0e9) real = real / 3.0;")
        elif v == 5:
            lines.append("        text.append(\"k%d=\").append(acc %% 100).append(';');" % k)
            lines.append("        if (text.length() > 200) text.setLength(0);")
        elif v == 6:
            lines.append("        acc += helper%d(acc, %d);" % ((m + k) % 3, k))
        elif v == 7:
            if c > 0:
                lines.append("        acc += Cls%d.step(acc + %d);" % (c - 1, k))
            else:
                lines.append("        acc += step(acc + %d);" % k)
        elif v == 8:
            lines.append("        int w%d = 0;" % k)
            lines.append("        while (w%d < %d) {" % (k, 3 + k % 4))
            lines.append("            acc = acc * 7 + w%d;" % k)
            lines.append("            w%d++;" % k)
            lines.append("        }")
        elif v == 9:
            lines.append("        try {")
            lines.append("            acc += cells[(acc & 0x7fffffff) % cells.length];")
            lines.append("        } catch (ArrayIndexOutOfBoundsException e%d) {" % k)
            lines.append("            acc = -acc;")
            lines.append("        }")
        else:
            lines.append("        field%d = field%d + acc;" % (k % 4, (k + 1) % 4))
            lines.append("        count++;")
        k += 1
    lines.append("        return acc + (int) (wide ^ (wide >>> 32)) + (int) real + text.length();")
    return lines


def write_class(out, c, methods, statements):
    lines = ["// Generated for the compiler benchmark.",
             "public class Cls%d {" % c,
             "    static int count;"]
    for f in range(4):
        lines.append("    int field%d = %d;" % (f, c + f))
    lines.append("")
    lines.append("    static int step(int x) {")
    lines.append("        count++;")
    lines.append("        return (x * %d + %d) & 0xffff;" % (c % 17 + 3, c))
    lines.append("    }")
    for h in range(3):
        lines.append("")
        lines.append("    int helper%d(int x, int y) {" % h)
        lines.append("        return x %s y + field%d;" % ("+-^"[h], h))
        lines.append("    }")
    for m in range(methods):
        lines.append("")
        lines.append("    int compute%d(int a, int b) {" % m)
        lines.extend(method_body(c, m, statements))
        lines.append("    }")
    lines.append("")
    lines.append("    int run() {")
    lines.append("        int sum = 0;")
    for m in range(methods):
        lines.append("        sum = sum * 31 + compute%d(sum + %d, %d);" % (m, m, m + c))
    lines.append("        return sum;")
    lines.append("    }")
    lines.append("}")
    with open(os.path.join(out, "Cls%d.java" % c), "w") as f:
        f.write("\n".join(lines) + "\n")
    return len(lines)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--classes", type=int, default=150)
    p.add_argument("--methods", type=int, default=12)
    p.add_argument("--statements", type=int, default=25)
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    total = 0
    for c in range(a.classes):
        total += write_class(a.out, c, a.methods, a.statements)
    main_lines = ["// Generated for the compiler benchmark.",
                  "public class Main {",
                  "    public static void main(String[] args) {"]
    for c in range(a.classes):
        main_lines.append("        System.out.println(\"Cls%d \" + new Cls%d().run());" % (c, c))
    main_lines += ["    }", "}"]
    with open(os.path.join(a.out, "Main.java"), "w") as f:
        f.write("\n".join(main_lines) + "\n")
    total += len(main_lines)
    print("%d files, %d lines" % (a.classes + 1, total))


if __name__ == "__main__":
    main()
