#!/usr/bin/env python3
"""Checks a PE file's export and import tables as GNU objdump -p shows them.

usage: check-pe-tables.py <objdump> <file> [--export ORDINAL=NAME]... [--dlls A.dll,B.dll]
                          [--imports DLL=ENTRY,ENTRY...]...
--export: the exports, exactly (ordinal and name); --dlls: exactly the DLLs imported from (any
letter case); --imports: exactly the entries imported from one DLL, a name or #ORDINAL for an
import by ordinal.
"""
import re
import subprocess
import sys


def tables(dump):
    base = int(re.search(r"Ordinal Base\s+(\d+)", dump).group(1)) if "Ordinal Base" in dump else 0
    exports = {}
    names = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\t\[.*\n)*)", dump)
    for line in names.group(1).splitlines() if names else []:
        m = re.match(r"\t\[\s*(\d+)\] (\S+)", line)
        exports[int(m.group(1)) + base] = m.group(2)
    imports = {}
    for block in re.finditer(r"DLL Name: (\S+)\n\tvma:.*\n((?:\t[0-9a-f]+\t.*\n)*)", dump):
        entries = []
        for line in block.group(2).splitlines():
            number, name = line.split("\t")[2].split(None, 1)
            entries.append("#" + number if name.strip() == "<none>" else name.strip())
        imports[block.group(1).lower()] = sorted(entries)
    return exports, imports


def main():
    objdump, path = sys.argv[1:3]
    want_exports, want_dlls, want_imports = {}, None, {}
    args = sys.argv[3:]
    for flag, value in zip(args[::2], args[1::2]):
        if flag == "--export":
            ordinal, name = value.split("=", 1)
            want_exports[int(ordinal)] = name
        elif flag == "--dlls":
            want_dlls = sorted(v.lower() for v in value.split(","))
        elif flag == "--imports":
            dll, entries = value.split("=", 1)
            want_imports[dll.lower()] = sorted(entries.split(","))
        else:
            sys.exit(f"unknown option {flag}")
    exports, imports = tables(subprocess.run([objdump, "-p", path], capture_output=True, text=True,
                                             check=True).stdout)
    failures = []
    if exports != want_exports:
        failures.append(f"exports {sorted(exports.items())}, expected {sorted(want_exports.items())}")
    if want_dlls is not None and sorted(imports) != want_dlls:
        failures.append(f"imported DLLs {sorted(imports)}, expected {want_dlls}")
    for dll, entries in want_imports.items():
        if imports.get(dll) != entries:
            failures.append(f"imports from {dll}: {imports.get(dll)}, expected {entries}")
    for f in failures:
        print("FAIL " + f)
    if not failures:
        print(f"ok   {len(exports)} exports, imports from {', '.join(sorted(imports))}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
