#!/usr/bin/env python3
"""Writes ../literals.txt: for each literal, whether javac accepts it and the value java prints.

Each literal becomes one call on its own line of a generated class; javac's error lines give
the rejected ones, and a second class holding only the accepted ones prints their values.
Run once from this folder: python3 gen_literals.py
"""
import os
import re
import subprocess
import tempfile

LITERALS = [
    # int and long limits, octal, hexadecimal
    "0", "7", "2147483647", "2147483648", "-2147483648", "-2147483649", "017777777777",
    "020000000000", "037777777777", "040000000000", "0x7fffffff", "0x80000000", "0xFFFFFFFF",
    "0x100000000", "-0x80000000", "-0xFFFFFFFF", "0xfffffffff", "09", "08", "0777", "00",
    "9223372036854775807L", "9223372036854775808L", "-9223372036854775808L", "-9223372036854775809L",
    "0x7fffffffffffffffL", "0xFFFFFFFFFFFFFFFFL", "0x10000000000000000L", "01777777777777777777777L",
    "02000000000000000000000L", "0l", "0x0", "0X1aB", "1234567890", "0x", "0XL",
    # floating literals and their limits
    "1.0", "1.", ".5", "0.0", "1e10", "1E-5", "1e+5", "1.5f", "1.5F", "1.5d", "1.5D", "3f", "3d",
    "09.5", "07e1", "3.4028235e38f", "3.4028236e38f", "1e39f", "1.4e-45f", "1e-46f", "1e-50f",
    "0.0e-50f", "0e99999f", "1.7976931348623157e308", "1.7976931348623159e308", "1e309",
    "4.9e-324", "2e-324", "3e-324", "1e-400", "0.0e-400", "0.1f", "0.1", "123456789.123456789",
    "2.2250738585072014E-308", "1e1d", "6.02214076e23", "1.17549435E-38f", "1e-45f",
    # characters
    "'a'", "'\\n'", "'\\t'", "'\\b'", "'\\f'", "'\\r'", "'\\''", "'\\\"'", "'\\\\'", "'\\0'",
    "'\\7'", "'\\77'", "'\\377'", "'\\u0041'", "'\\uuu0041'", "'\\u00e9'", "'\\uffff'", "'\"'",
    "''", "'ab'", "'\\q'", "'\\400'", "'\\u004'",
    # strings
    "\"\"", "\"abc\"", "\"a\\tb\"", "\"\\u00e9t\\u00e9\"", "\"\\101\\60\"", "\"\\0a\"", "\"\\1234\"",
    "\"\\u0041\\u0042\"", "\"'\"", "\"\\\\\"", "\"tab\\there\"", "\"\\z\"", "\"\\ud800\"",
    "\"\\u0022\"",
]

def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)

HELPERS = """
  static void p(int i, int v) { System.out.println(i + " int " + v); }
  static void p(int i, long v) { System.out.println(i + " long " + v); }
  static void p(int i, float v) { System.out.println(i + " float " + Integer.toHexString(Float.floatToRawIntBits(v))); }
  static void p(int i, double v) { System.out.println(i + " double " + Long.toHexString(Double.doubleToRawLongBits(v))); }
  static void p(int i, char v) { System.out.println(i + " char " + (int) v); }
  static void p(int i, String v) { StringBuilder b = new StringBuilder(); for (char c : v.toCharArray()) b.append(' ').append((int) c); System.out.println(i + " string" + b); }
"""

def main():
    with tempfile.TemporaryDirectory() as d:
        lines = ["class Lit { public static void main(String[] a) {"]
        first = len(lines) + 1
        for i, lit in enumerate(LITERALS):
            lines.append(f"p({i}, {lit});")
        lines.append("}" + HELPERS + "}")
        with open(os.path.join(d, "Lit.java"), "w") as f:
            f.write("\n".join(lines) + "\n")
        out = run(["javac", "-Xmaxerrs", "10000", "Lit.java"], d).stderr
        bad = {int(m.group(1)) - first for m in re.finditer(r"Lit\.java:(\d+): error", out)}
        good = [i for i in range(len(LITERALS)) if i not in bad]
        lines = ["class Lit { public static void main(String[] a) {"]
        lines += [f"p({i}, {LITERALS[i]});" for i in good]
        lines.append("}" + HELPERS + "}")
        with open(os.path.join(d, "Lit.java"), "w") as f:
            f.write("\n".join(lines) + "\n")
        r = run(["javac", "Lit.java"], d)
        assert r.returncode == 0, r.stderr
        values = {}
        for l in run(["java", "-cp", d, "Lit"], d).stdout.splitlines():
            i, rest = l.split(" ", 1)
            values[int(i)] = rest
    with open("../literals.txt", "w") as f:
        f.write("# literal<TAB>javac's answer: 'reject' or the kind and value java prints; "
                "written by gen/gen_literals.py\n")
        for i, lit in enumerate(LITERALS):
            f.write(f"{lit}\t{values.get(i, 'reject')}\n")

main()
