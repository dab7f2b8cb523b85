#!/usr/bin/env python3
"""Writes a C program of many small functions and structs, so that mingw's -g -O0 gives about
1 MB of DWARF for the symbol-loading benchmark. Usage: gen_program.py OUT.c [FUNCTIONS]"""
import sys

out, count = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1400
with open(out, "w") as f:
    f.write("/* Generated for the symbol-loading benchmark. */\n")
    for i in range(count):
        f.write(f"struct rec{i} {{ int a; int b[4]; struct rec{i} *next; }};\n")
        f.write(f"int fn{i}(int x, struct rec{i} *r) {{\n")
        f.write(f"    int total = x;\n")
        f.write(f"    for (int k = 0; k < 4; ++k) total += r ? r->b[k] : k;\n")
        f.write(f"    if (total > {i}) total -= {i};\n")
        f.write(f"    return total * 2;\n}}\n")
    f.write("int main(void) {\n    int s = 0;\n")
    for i in range(0, count, 50):
        f.write(f"    s += fn{i}(s, 0);\n")
    f.write("    return s == 12345;\n}\n")
