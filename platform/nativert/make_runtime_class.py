#!/usr/bin/env python3
"""Writes the class file of tessaly.bin.runtime (version 45.3): the entry points natively compiled
code calls for allocation and class initialisation. kavo reads only their names and signatures;
the bodies (return null, or return) never run.

usage: make_runtime_class.py <classes folder> [--omit NAME]...
       (writes <folder>/tessaly/bin/runtime.class; --omit leaves an entry point out, for tests of
       a runtime class that lacks one)
"""
import os
import struct
import sys

CLASS_NAME = "tessaly/bin/runtime"
OBJECT = "Ljava/lang/Object;"


def entry_points():
    """(name, descriptor) of every entry point, in a fixed order."""
    points = [
        ("java_alloc", "(" + OBJECT + ")" + OBJECT),
        ("java_alloc_array_constr", "(II" + OBJECT + ")" + OBJECT),
        ("java_alloc_obj_array_constr", "(I" + OBJECT + ")" + OBJECT),
        ("init_class", "(" + OBJECT + ")V"),
        ("init_interface", "(" + OBJECT + ")V"),
        ("declare_root", "(" + OBJECT + ")V"),
    ]
    for letter in "bhwd":
        points.append(("java_alloc_array_1" + letter, "(I)" + OBJECT))
    # One int per dimension expression; 255 is the most parameter words a method may have.
    for n in range(1, 256):
        points.append(("java_alloc_array_%da" % n, "(" + "I" * n + ")" + OBJECT))
    return points


class Pool:
    def __init__(self):
        self.entries = []
        self.index = {}

    def _add(self, key, data):
        if key not in self.index:
            self.entries.append(data)
            self.index[key] = len(self.entries)
        return self.index[key]

    def utf8(self, text):
        raw = text.encode("ascii")
        return self._add(("u", text), struct.pack(">BH", 1, len(raw)) + raw)

    def klass(self, name):
        return self._add(("c", name), struct.pack(">BH", 7, self.utf8(name)))

    def data(self):
        return struct.pack(">H", len(self.entries) + 1) + b"".join(self.entries)


def method(pool, name, descriptor):
    params = descriptor[1:descriptor.index(")")].replace(OBJECT, "L")
    returns_void = descriptor.endswith("V")
    code = b"\xb1" if returns_void else b"\x01\xb0"  # return / aconst_null areturn
    max_stack = 0 if returns_void else 1
    code_attr = struct.pack(">HHI", max_stack, len(params), len(code)) + code + struct.pack(">HH", 0, 0)
    attr = struct.pack(">HI", pool.utf8("Code"), len(code_attr)) + code_attr
    flags = 0x0001 | 0x0008  # public static
    return struct.pack(">HHHH", flags, pool.utf8(name), pool.utf8(descriptor), 1) + attr


def class_file(omitted=()):
    pool = Pool()
    this_class = pool.klass(CLASS_NAME)
    super_class = pool.klass("java/lang/Object")
    methods = [method(pool, n, d) for n, d in entry_points() if n not in omitted]
    body = struct.pack(">HHHH", 0x0001 | 0x0020, this_class, super_class, 0)  # public super
    body += struct.pack(">H", 0)  # fields
    body += struct.pack(">H", len(methods)) + b"".join(methods)
    body += struct.pack(">H", 0)  # attributes
    return struct.pack(">IHH", 0xCAFEBABE, 3, 45) + pool.data() + body


def main(argv):
    args = argv[1:]
    omitted = []
    while len(args) >= 3 and args[-2] == "--omit":
        omitted.append(args[-1])
        args = args[:-2]
    if len(args) != 1:
        sys.stderr.write(__doc__)
        return 2
    path = os.path.join(args[0], *CLASS_NAME.split("/")) + ".class"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = class_file(omitted)
    temp = path + ".tmp"
    with open(temp, "wb") as out:
        out.write(data)
    os.replace(temp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
