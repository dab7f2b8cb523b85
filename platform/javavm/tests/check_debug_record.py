#!/usr/bin/env python3
"""Checks JAVAI.DLL's debug-event record with GNU objdump: exported as JVM_DEBUG_EVENT, 28 bytes
in a section that is loaded, writable and executable, initialised in the image to
0, 90 C3 00 00, then five zero words."""
import re
import subprocess
import sys


def main():
    objdump, dll = sys.argv[1], sys.argv[2]
    headers = subprocess.run([objdump, "-h", "-p", dll], capture_output=True, text=True, check=True).stdout
    m = re.search(r"\[\s*\d+\]\s+JVM_DEBUG_EVENT\s*$", headers, re.M)
    if not m:
        sys.exit("JVM_DEBUG_EVENT is not exported")
    # The export's address: the export address table lists RVAs by ordinal.
    exports = re.search(r"Export Address Table -- Ordinal Base (\d+)\n(.*?)\n\n", headers, re.S)
    names = re.search(r"\[Ordinal/Name Pointer\] Table\n(.*?)\n\n", headers, re.S)
    base = int(exports.group(1))
    rvas = {}
    for line in exports.group(2).splitlines():
        e = re.match(r"\s*\[\s*(\d+)\]\s+\+base\[\s*(\d+)\]\s+([0-9a-fA-F]+)", line)
        if e:
            rvas[int(e.group(2))] = int(e.group(3), 16)
    ordinal = None
    for line in names.group(1).splitlines():
        e = re.match(r"\s*\[\s*(\d+)\]\s+(\S+)", line)
        if e and e.group(2) == "JVM_DEBUG_EVENT":
            ordinal = int(e.group(1)) + base
    image_base = int(re.search(r"ImageBase\s+([0-9a-fA-F]+)", headers).group(1), 16)
    rva = rvas[ordinal]
    # The section holding it, with its flags.
    for sm in re.finditer(r"^\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+[0-9a-f]+\s+\S+\n\s+(.*)$",
                          headers, re.M):
        name, size, vma, flags = sm.group(1), int(sm.group(2), 16), int(sm.group(3), 16), sm.group(4)
        if vma <= image_base + rva < vma + size:
            break
    else:
        sys.exit("no section holds the record")
    if image_base + rva + 28 > vma + size:
        sys.exit("the record does not fit its section")
    if "READONLY" in flags or "CODE" not in flags or "LOAD" not in flags:
        sys.exit(f"section {name} is not loaded, writable and executable: {flags}")
    dump = subprocess.run([objdump, "-s", "-j", name, dll], capture_output=True, text=True, check=True).stdout
    data = bytearray()
    start = None
    for line in dump.splitlines():
        e = re.match(r"\s*([0-9a-f]{8}) ((?:[0-9a-f]{2,8} ){1,4})", line + " ")
        if e:
            if start is None:
                start = int(e.group(1), 16)
            data += bytes.fromhex(e.group(2).replace(" ", ""))
    off = image_base + rva - start
    record = bytes(data[off:off + 28])
    expect = bytes([0, 0, 0, 0, 0x90, 0xC3, 0, 0]) + bytes(20)
    if record != expect:
        sys.exit(f"record bytes {record.hex()} differ from {expect.hex()}")
    print(f"JVM_DEBUG_EVENT at RVA {rva:#x} in {name} ({flags})")


main()
