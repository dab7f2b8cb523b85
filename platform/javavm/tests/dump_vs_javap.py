#!/usr/bin/env python3
"""Compares javavm_dump's view of a class's methods with javap -v of the same class.

usage: dump_vs_javap.py <javac> <javap> <wine-run> <javavm_dump.exe> <core-classes> <work> <source>
Checks argument words, maximum stack, local words and exception tables of every method, and that
the method-table indexes keep java.lang.Object's slots and number new virtual methods after them.
"""
import os
import re
import subprocess
import sys


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def descriptor_words(desc):
    """Argument words of a method descriptor: long and double take two, everything else one."""
    words, i = 0, 1
    while desc[i] != ")":
        while desc[i] == "[":
            i += 1
        wide = desc[i] in "JD" and desc[i - 1] != "["
        i = desc.index(";", i) + 1 if desc[i] == "L" else i + 1
        words += 2 if wide else 1
    return words


def javap_methods(javap, classes, name):
    text = subprocess.run([javap, "-v", "-p", "-cp", classes, name], capture_output=True, text=True,
                          check=True).stdout
    methods = {}
    current = None
    decl = None
    flags_static = False
    for line in text.splitlines():
        s = line.strip()
        if s.startswith("descriptor:") and decl is not None:
            desc = s.split()[1]
            if decl == "static {}":
                mname = "<clinit>"
            else:
                head = decl.split("(")[0].split()
                mname = head[-1] if head else ""
                if mname == name or mname.endswith("." + name):
                    mname = "<init>"
            current = {"catch": [], "desc": desc}
            methods[mname + desc] = current
            decl = None
        elif s.startswith("#"):
            continue
        elif s.endswith(";"):
            decl = s[:-1] if "(" in s or s == "static {};" else None
        m = re.match(r"stack=(\d+), locals=(\d+), args_size=(\d+)", s)
        if m and current is not None:
            current["stack"], current["locals"], args = map(int, m.groups())
            # javap counts arguments (and the receiver); the VM counts words.
            static = flags_static
            current["args"] = descriptor_words(current["desc"]) + (0 if static else 1)
            current["javap_args"] = args
        if s.startswith("flags:"):
            flags_static = "ACC_STATIC" in s
        m = re.match(r"(\d+)\s+(\d+)\s+(\d+)\s+(Class (\S+)|any)$", s)
        if m and current is not None:
            current["catch"].append((int(m.group(1)), int(m.group(2)), int(m.group(3)), m.group(5) or "any"))
    return methods


def dump(wine_run, tool, classes, name):
    text = subprocess.run([wine_run, tool, "-classpath", winpath(classes), name], capture_output=True,
                          text=True, check=True).stdout
    methods, order, vtable = {}, [], {}
    interfaces = []
    current = None
    for line in text.splitlines():
        m = re.match(r"method (\S+) args=(\d+) stack=(\d+) locals=(\d+)(?: index=(\d+))?", line)
        if m:
            current = {"args": int(m.group(2)), "stack": int(m.group(3)), "locals": int(m.group(4)),
                       "index": None if m.group(5) is None else int(m.group(5)), "catch": []}
            methods[m.group(1)] = current
            order.append(m.group(1))
            continue
        m = re.match(r"\s+catch (\d+) (\d+) (\d+) (\S+)", line)
        if m:
            current["catch"].append((int(m.group(1)), int(m.group(2)), int(m.group(3)), m.group(4)))
            continue
        m = re.match(r"interface (\S+) tag=(\S+)", line)
        if m:
            interfaces.append((m.group(1).replace("/", "."), m.group(2)))
            continue
        m = re.match(r"vtable (\d+) (\S+)", line)
        if m:
            vtable[int(m.group(1))] = m.group(2)
    return methods, order, vtable, interfaces


def javap_interfaces(javap, classes, name):
    text = subprocess.run([javap, "-cp", classes, name], capture_output=True, text=True, check=True).stdout
    m = re.search(r"implements ([^{]+)\{", text)
    clause = re.sub(r"<[^<>]*>", "", m.group(1)) if m else ""
    return [n.strip() for n in clause.split(",") if n.strip()]


def main():
    javac, javap, wine_run, tool, core, work, source = sys.argv[1:8]
    os.makedirs(work, exist_ok=True)
    subprocess.run([javac, "-source", "8", "-target", "8", "-Xlint:-options", "-bootclasspath", core, "-d", work,
                    source], check=True)
    name = os.path.splitext(os.path.basename(source))[0]
    want = javap_methods(javap, work, name)
    have, order, vtable, interfaces = dump(wine_run, tool, work, name)
    obj, _, obj_vtable, _ = dump(wine_run, tool, work, "java.lang.Object")
    errors = []
    # Declared interfaces in order, each through a resolved class entry (tag 7 | 0x80).
    want_ifaces = [(n, "0x87") for n in javap_interfaces(javap, work, name)]
    if interfaces != want_ifaces:
        errors.append(f"interfaces: javap {want_ifaces} vm {interfaces}")
    if set(want) != set(have):
        errors.append(f"methods differ: javap {sorted(want)} vm {sorted(have)}")
    for key, w in want.items():
        h = have.get(key)
        if h is None or "stack" not in w:
            continue
        for field in ("args", "stack", "locals", "catch"):
            if w[field] != h[field]:
                errors.append(f"{key}: {field} javap {w[field]} vm {h[field]}")
    next_index = len(obj_vtable)
    for key in order:
        index = have[key]["index"]
        if index is None:
            continue
        if not vtable.get(index, "").endswith("." + key):
            errors.append(f"{key}: method-table slot {index} holds {vtable.get(index)}")
        if key in obj and obj[key]["index"] is not None:
            if index != obj[key]["index"]:
                errors.append(f"{key}: overrides Object's slot {obj[key]['index']} but has {index}")
        else:
            if index != next_index:
                errors.append(f"{key}: new virtual method at {index}, expected {next_index}")
            next_index += 1
    checked = sum(1 for w in want.values() if "stack" in w)
    for e in errors:
        print("FAIL " + e)
    print(f"{len(want)} methods, {checked} with code, {len(errors)} differences")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
