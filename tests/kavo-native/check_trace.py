#!/usr/bin/env python3
"""Checks a back-end trace ("dump.xxx", written by kavo -native -printtree):

- every call line parses: its operation is one of BE's, with the number of arguments it takes;
- every handle a call gets was returned by an earlier call of the same class compilation
  (beginCompilation ... endCompilation), and the handles it must get are not 0;
- each object type has one table symbol per class compilation: every BE.VMT of a type answers
  the same symbol, and at most one imported table symbol (genSym SY_VMT) is made for a type
  (the stand-in code generator gives a table symbol its object type as type).

A string constant's bytes (genStringConst) and a name (genSym, beginCompilation) are read by the
byte count written after them, so they may hold commas, parentheses and line feeds; a Java
symbol's text (genSym) may hold commas. Lines that are no call ("transforming ...",
"filling in: ...") are skipped.

usage: check_trace.py dump.xxx...    (exit status 1 and one line per fault when a check fails)
"""
import re
import sys

# Argument kinds: i int, k kind name, h handle (never 0), z handle or 0, v genSym's value.
# "value" says the operation returns a handle (h), a plain value (v) or nothing (-).
OPERATIONS = {
    "genLong": ("i", "h"),
    "genDouble": ("d", "h"),
    "genSym": ("kiiizvon", "h"),  # o: the Java symbol's text; n: name and its length
    "addImportedSymbol": ("hh", "-"),
    "genStringConst": ("hs", "h"),  # s: bytes and their count
    "setSymbol": ("hh", "-"),
    "genOrdType": ("iiziii", "h"),
    "genRealType": ("ii", "h"),
    "genLStringType": ("", "h"),
    "genVoidType": ("", "h"),
    "genPointerType": ("h", "h"),
    "genArrayType": ("ihh", "h"),
    "genObjectType": ("hi", "h"),
    "setAncestor": ("hh", "-"),
    "addField": ("hh", "-"),
    "newSlot": ("h", "v"),
    "newAdr": ("hi", "v"),
    "addVMT": ("h", "-"),
    "VMT": ("h", "h"),
    "instanceSize": ("h", "v"),
    "genProcedureType": ("hii", "h"),
    "addLocalSymbol": ("hh", "h"),
    "genUnit": ("", "h"),
    "setUnitSymbol": ("hh", "h"),
    "addUsedUnit": ("hh", "-"),
    "addGlobalSymbol": ("hh", "-"),
    "setMainSymbol": ("hh", "-"),
    "genConstNode": ("kihi", "h"),
    "genOpNode": ("kihzz", "h"),
    "genFldNode": ("kihihzi", "h"),
    "genStmtNode": ("kihzzi", "h"),
    "genIfNode": ("kihhziz", "h"),
    "genLoopNode": ("kihzzi", "h"),
    "genCForNode": ("kihzzzi", "h"),
    "genCaseNode": ("kihhzizzz", "h"),
    "genOnNode": ("kihzzihh", "h"),
    "genCaseAlt": ("zhh", "h"),
    "genCaseLabel": ("ziih", "h"),
    "setLabel": ("hh", "-"),
    "refLabel": ("h", "-"),
    "stmtConcat": ("zz", "z"),
    "setLeft": ("hz", "-"),
    "setRight": ("hz", "-"),
    "beginCompilation": ("niii", "-"),  # n: the source path and its length
    "beginUnit": ("h", "-"),
    "genFunction": ("hzii", "-"),
    "endCompilation": ("hhz", "-"),
    "makeMain": ("h", "-"),
    "makeRoot": ("h", "-"),
    "makeImplemented": ("hi", "-"),
}

# genSym kinds whose value argument is a handle: a unit symbol's unit, a method's procedure.
VALUE_HANDLE_KINDS = {"SY_UNIT", "SY_METHOD"}

CALL = re.compile(rb"    (?:(-?\d+) = )?BE\.([A-Za-z]+)\(")
SYM = re.compile(rb"^(-?\d+)(?:\[.*\])?$", re.S)
COUNTED_END = re.compile(rb",(\d+)\)\n")


class Fault(Exception):
    pass


def number(text):
    m = SYM.match(text)
    if not m:
        raise Fault("not a number or handle: %r" % text)
    return int(m.group(1))


def counted(data, start):
    """Bytes from start up to ",<count>)" + line feed where exactly <count> bytes precede it:
    answers (bytes, count, position after the line)."""
    for m in COUNTED_END.finditer(data, start):
        count = int(m.group(1))
        if m.start() - start == count:
            return data[start:m.start()], count, m.end()
    raise Fault("no byte count matches the text")


def parse_call(data, pos, name, result):
    """Answers (list of (kind, value) arguments, position after the line)."""
    kinds, _ = OPERATIONS[name]
    if name == "genStringConst":
        comma = data.index(b",", pos)
        table = data[pos:comma]
        _, count, end = counted(data, comma + 1)
        return [("h", number(table)), ("i", count)], end
    if name == "beginCompilation":
        # The path is counted by its length, which comes first after it: path,len,0,debug).
        line_end = data.index(b")\n", pos)
        fields = data[pos:line_end].rsplit(b",", 3)
        if len(fields) != 4:
            raise Fault("beginCompilation needs four arguments")
        path, length = fields[0], int(fields[1])
        if len(path) != length:
            raise Fault("beginCompilation: path of %d bytes, length %d" % (len(path), length))
        return [("i", int(fields[2])), ("i", int(fields[3]))], line_end + 2
    if name == "genSym":
        line_end = data.index(b"\n", pos)
        line = data[pos:line_end]
        if not line.endswith(b")"):
            raise Fault("genSym line does not end with ')'")
        head = line[:-1].split(b",", 6)
        if len(head) != 7:
            raise Fault("genSym needs nine arguments")
        rest, _, length = head[6].rpartition(b",")
        length = int(length)
        if length < 0 or len(rest) < length + 1 or rest[len(rest) - length - 1:len(rest) - length] != b",":
            raise Fault("genSym: name length %d does not fit" % length)
        kind = head[0].decode("latin-1")
        args = [("k", kind)]
        for k, text in zip("iiiz", head[1:5]):
            args.append((k, number(text)))
        value = number(head[5])
        args.append(("z" if kind in VALUE_HANDLE_KINDS else "i", value))
        return args, line_end + 1
    line_end = data.index(b"\n", pos)
    line = data[pos:line_end]
    if not line.endswith(b")"):
        raise Fault("line does not end with ')'")
    body = line[:-1]
    texts = body.split(b",") if body else []
    if len(texts) != len(kinds):
        raise Fault("%s takes %d arguments, got %d" % (name, len(kinds), len(texts)))
    args = []
    for k, text in zip(kinds, texts):
        if k == "k":
            args.append((k, text.decode("latin-1")))
        elif k == "d":
            args.append((k, text.decode("latin-1")))
        else:
            args.append((k, number(text)))
    return args, line_end + 1


def check(path):
    data = open(path, "rb").read()
    faults = []
    pos = 0
    line_no = 1
    known = None  # handles of the open class compilation
    tables = {}  # object type -> table symbol (VMT)
    imported_tables = {}  # object type -> imported table symbol (genSym SY_VMT)
    while pos < len(data):
        m = CALL.match(data, pos)
        if not m:
            nl = data.find(b"\n", pos)
            nl = len(data) if nl < 0 else nl + 1
            line_no += data.count(b"\n", pos, nl)
            pos = nl
            continue
        name = m.group(2).decode("ascii")
        result = int(m.group(1)) if m.group(1) is not None else None
        start = pos
        try:
            if name not in OPERATIONS:
                raise Fault("unknown operation BE.%s" % name)
            args, end = parse_call(data, m.end(), name, result)
        except (Fault, ValueError) as e:
            faults.append("%s:%d: %s" % (path, line_no, e))
            nl = data.find(b"\n", pos)
            end = len(data) if nl < 0 else nl + 1
            args = None
        where = "%s:%d: BE.%s" % (path, line_no, name)
        line_no += data.count(b"\n", start, end)
        pos = end
        if args is None:
            continue
        returns = OPERATIONS[name][1]
        if (result is None) != (returns == "-"):
            faults.append("%s: %s" % (where, "a result where none is returned" if result is not None
                                       else "no result"))
        if name == "beginCompilation":
            if known is not None:
                faults.append("%s: inside an unfinished class compilation" % where)
            known, tables, imported_tables = set(), {}, {}
            continue
        if known is None:
            faults.append("%s: outside a class compilation" % where)
            continue
        for kind, value in args:
            if kind in "hz":
                if value == 0:
                    if kind == "h":
                        faults.append("%s: handle 0 where one is needed" % where)
                elif value not in known:
                    faults.append("%s: handle %d was not returned earlier in this class "
                                  "compilation" % (where, value))
        if name == "VMT":
            t = args[0][1]
            if tables.setdefault(t, result) != result:
                faults.append("%s: a second table symbol %d for type %d (first %d)" %
                              (where, result, t, tables[t]))
        if name == "genSym" and args[0][1] == "SY_VMT":
            t = args[4][1]
            if t in imported_tables:
                faults.append("%s: a second imported table symbol %d for type %d (first %d)" %
                              (where, result, t, imported_tables[t]))
            imported_tables.setdefault(t, result)
        if returns in "hz" and result:
            known.add(result)
        elif returns == "h" and not result:
            faults.append("%s: no handle returned" % where)
        if name == "endCompilation":
            known = None
    return faults


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    faults = []
    for path in argv[1:]:
        faults += check(path)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
