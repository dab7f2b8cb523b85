#!/usr/bin/env python3
"""Checks a back-end trace ("dump.xxx", written by kavo -native -printtree):

- every call line parses: its operation is one of BE's, with the number of arguments it takes;
- every handle a call gets was returned by an earlier call of the same class compilation
  (beginCompilation ... endCompilation), and the handles it must get are not 0;
- each object type has one table symbol per class compilation: every BE.VMT of a type answers
  the same symbol, and at most one imported table symbol (genSym SY_VMT) is made for a type
  (the stand-in code generator gives a table symbol its object type as type);
- each function body is a tree: every statement made for a function (genStmtNode, genIfNode,
  genLoopNode, genCForNode, genCaseNode, genOnNode) sits in exactly one statement list or
  compound statement of that function and is reached from the body genFunction gets; no
  statement is an operand of an expression; every loop is completed (setRight) before its
  function; every NK_BREAK and NK_CONTINUE names a loop that encloses it; every label a goto or
  a case alternative names is bound (setLabel) to a label statement of the same function, and a
  switch's default target and alternatives' targets are statements of that function. Statement
  lists are followed as the stand-in code generator keeps them: stmtConcat(0, s) makes a list
  of s, stmtConcat(s, list) a new list of s followed by the list's statements, and
  stmtConcat(list, other list) moves the other list's statements into the list (the other list
  is used up).

With --classes DIR and --javap JAVAP, each class compilation is also compared with what javap
shows of its class file (DIR/<package path>/<flat name>.class, the class named by the unit
symbol that endCompilation gets):
- one genFunction per non-native method, "<clinit>" included, overloads counted by name;
- per method, the names of the methods the trace calls (NK_CALL) equal the names of the
  methods javap -c shows invoked, once runtime entry points (java_alloc..., init_class,
  init_interface, declare_root), the valueOf of each string constant and the class
  initialisers' "<clinit>" calls are set aside (and getClass, the outer-instance null check of
  class files). Overloads are matched by their parameter
  types; where they cannot be matched, a name's overloads are compared together.

A string constant's bytes (genStringConst) and a name (genSym, beginCompilation) are read by the
byte count written after them, so they may hold commas, parentheses and line feeds; a Java
symbol's text (genSym) may hold commas. Lines that are no call ("transforming ...",
"filling in: ...") are skipped.

usage: check_trace.py [--classes DIR --javap JAVAP] dump.xxx...
       (exit status 1 and one line per fault when a check fails)
"""
import argparse
import os
import re
import subprocess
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
    """Answers (list of (kind, value) arguments, position after the line, extra): extra is
    genSym's (Java symbol text, name) as bytes, else None."""
    kinds, _ = OPERATIONS[name]
    if name == "genStringConst":
        comma = data.index(b",", pos)
        table = data[pos:comma]
        _, count, end = counted(data, comma + 1)
        return [("h", number(table)), ("i", count)], end, None
    if name == "beginCompilation":
        # The path is counted by its length, which comes first after it: path,len,0,debug).
        line_end = data.index(b")\n", pos)
        fields = data[pos:line_end].rsplit(b",", 3)
        if len(fields) != 4:
            raise Fault("beginCompilation needs four arguments")
        path, length = fields[0], int(fields[1])
        if len(path) != length:
            raise Fault("beginCompilation: path of %d bytes, length %d" % (len(path), length))
        return [("i", int(fields[2])), ("i", int(fields[3]))], line_end + 2, None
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
        return args, line_end + 1, (rest[:len(rest) - length - 1], rest[len(rest) - length:])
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
    return args, line_end + 1, None


# Statements: what each statement-making operation returns. Lists come from stmtConcat.
STATEMENT_OPS = {"genStmtNode", "genIfNode", "genLoopNode", "genCForNode", "genCaseNode",
                 "genOnNode"}
LOOP_OPS = {"genLoopNode", "genCForNode"}
# The argument positions where a compound statement holds statements or lists.
CHILD_POSITIONS = {"genIfNode": (3, 4, 6), "genLoopNode": (3, 4), "genCForNode": (3, 4, 5),
                   "genCaseNode": (3, 8), "genOnNode": (3, 4)}
# genStmtNode kinds whose two operands are statements (try body and handlers or finally part).
COMPOUND_KINDS = {"NK_TRY_EXCEPT", "NK_TRY_FINALLY"}
JUMP_KINDS = {"NK_BREAK", "NK_CONTINUE"}
# Operand positions that take expressions, never statements.
EXPRESSION_POSITIONS = {"genOpNode": (3, 4), "genFldNode": (4, 5), "genStmtNode": (3, 4),
                        "setLeft": (1,)}
RUNTIME_ENTRY = re.compile(r"^(java_alloc(_\w+)?|init_class|init_interface|declare_root)$")


def method_name(text, name):
    """A method's Java name from its symbol's text ("method m(int)", "constructor A()", "body of
    A()" for a class initialiser), else its registered name."""
    if text.startswith("method "):
        return text[len("method "):].split("(")[0]
    if text.startswith("constructor "):
        return "<init>"
    if text.startswith("body of "):
        return "<clinit>"
    return name


def params_of(text):
    """The parameter types of a method's text, without blanks: "(int,java.lang.String)"."""
    i = text.find("(")
    return text[i:].replace(" ", "") if i >= 0 else None


class Compilation:
    """What one class compilation (beginCompilation ... endCompilation) made."""

    def __init__(self, path, line_no):
        self.where = "%s:%d" % (path, line_no)
        self.known = set()
        self.tables = {}  # object type -> table symbol (VMT)
        self.imported_tables = {}  # object type -> imported table symbol (genSym SY_VMT)
        self.symbols = {}  # genSym result -> (Java symbol text, name)
        self.stmt_kind = {}  # statement -> its kind name
        self.children = {}  # statement -> the statements and lists it holds
        self.lists = {}  # list -> its statements
        self.spent = {}  # list -> the list its statements were moved into
        self.loop_body = {}  # loop -> its body (0 until setRight)
        self.jumps = []  # (statement, kind, loop it names)
        self.gotos = []  # (statement, label symbol)
        self.bound = {}  # label symbol -> label statement (setLabel)
        self.cases = []  # (switch statement, default target, alternatives)
        self.alts = {}  # case alternative -> (previous, target statement, label symbol)
        self.arg_value = {}  # NK_ARG cell -> its value
        self.strings = set()  # string constants
        self.calls = []  # (callee, arguments) of the function being built
        self.window = []  # statements and lists made since the last genFunction
        self.functions = []  # (Java name, parameters, names called, where)
        self.class_name = None
        self.unit_name = None  # the unit symbol's name: the flat class name, "." made "_"
        self.class_file = None

    def name_of(self, handle):
        text, name = self.symbols.get(handle, ("", "???"))
        return method_name(text, name)

    def is_statement(self, handle):
        return handle in self.stmt_kind or handle in self.lists

    def describe(self, handle):
        return "%d (%s)" % (handle, self.stmt_kind.get(handle, "list"))

    def observe(self, name, args, result, extra, where, faults):
        """Follows the statement structure and the calls of one traced call."""
        values = [v for _, v in args]
        if name == "genSym":
            self.symbols[result] = (extra[0].decode("latin-1"), extra[1].decode("latin-1"))
        elif name == "genStringConst":
            self.strings.add(result)
        for pos in EXPRESSION_POSITIONS.get(name, ()):
            if name == "genStmtNode" and (values[0] in COMPOUND_KINDS or values[0] in JUMP_KINDS):
                break
            if self.is_statement(values[pos]):
                faults.append("%s: statement %s used as an operand of an expression" %
                              (where, self.describe(values[pos])))
        if name in ("genOpNode", "genStmtNode") and values[0] == "NK_CALL":
            self.calls.append((values[3], values[4]))
        if name == "genOpNode" and values[0] == "NK_ARG":
            self.arg_value[result] = values[3]
        if name in STATEMENT_OPS:
            self.stmt_kind[result] = values[0]
            self.window.append(result)
            if name == "genStmtNode":
                kids = [values[3], values[4]] if values[0] in COMPOUND_KINDS else []
                if values[0] in JUMP_KINDS:
                    self.jumps.append((result, values[0], values[3]))
                elif values[0] == "NK_GOTO":
                    self.gotos.append((result, values[3]))
            else:
                kids = [values[i] for i in CHILD_POSITIONS[name]]
            self.children[result] = kids
            if name in LOOP_OPS:
                self.loop_body[result] = values[4]
            if name == "genCaseNode":
                self.cases.append((result, values[4], values[7]))
        elif name == "genCaseAlt":
            self.alts[result] = (values[0], values[1], values[2])
        elif name == "setLabel":
            self.bound[values[0]] = values[1]
        elif name == "setRight":
            node, operand = values
            if node in self.loop_body:
                if self.loop_body[node]:
                    faults.append("%s: loop %s completed twice" % (where, self.describe(node)))
                self.loop_body[node] = operand
                kids = self.children[node]
                kids[1] = operand
            elif self.is_statement(operand):
                faults.append("%s: statement %s used as an operand of an expression" %
                              (where, self.describe(operand)))
        elif name == "stmtConcat":
            self.concat(values[0], values[1], result, where, faults)
        elif name == "genFunction":
            self.function(values[0], values[1], where, faults)

    def concat(self, lst, stmt, result, where, faults):
        for h in (lst, stmt):
            if h in self.spent:
                faults.append("%s: list %d used again after its statements were moved into "
                              "list %d" % (where, h, self.spent[h]))
        if lst and lst not in self.lists:
            if lst not in self.stmt_kind:
                faults.append("%s: %d is neither a statement list nor a statement" % (where, lst))
                return
            # A single statement in front: a new list of it, then the rest.
            self.lists[result] = [lst]
            self.window.append(result)
            lst = result
        if not stmt:
            return
        if not lst:
            if stmt not in self.lists:
                self.lists[result] = [stmt]
                self.window.append(result)
            return
        if stmt in self.lists:
            self.lists[lst].extend(self.lists[stmt])
            self.spent[stmt] = lst
        else:
            self.lists[lst].append(stmt)

    def function(self, procedure, body, where, faults):
        window = set(self.window)
        placed = {}
        for h in self.window:
            held = self.children.get(h, ())
            if h in self.lists and h not in self.spent:
                held = self.lists[h]
            for c in held:
                if c:
                    placed[c] = placed.get(c, 0) + 1
        if body in self.spent:
            faults.append("%s: the body %d was moved into list %d" %
                          (where, body, self.spent[body]))
        # The function's tree from its body; lists are transparent for the parent relation.
        parent, reached = {}, {}
        todo = [(body, None)]
        while todo:
            h, up = todo.pop()
            if not h:
                continue
            if h in self.lists:
                todo.extend((c, up) for c in reversed(self.lists[h]))
                continue
            reached[h] = reached.get(h, 0) + 1
            if reached[h] > 1:
                continue
            parent[h] = up
            todo.extend((c, h) for c in self.children.get(h, ()))
        for h in self.window:
            if h not in self.stmt_kind:
                continue
            n = placed.get(h, 0)
            if n == 0 and h != body:
                faults.append("%s: statement %s is in no list or compound statement" %
                              (where, self.describe(h)))
            elif n > 1:
                faults.append("%s: statement %s is in %d lists or compound statements" %
                              (where, self.describe(h), n))
            elif h not in reached:
                faults.append("%s: statement %s is not reached from the function's body" %
                              (where, self.describe(h)))
        for h in reached:
            if h not in window:
                faults.append("%s: statement %s was made for an earlier function" %
                              (where, self.describe(h)))
        for h in self.window:
            if h in self.loop_body and not self.loop_body[h]:
                faults.append("%s: loop %s never completed by setRight" %
                              (where, self.describe(h)))
        for stmt, kind, loop in self.jumps:
            if stmt not in window:
                continue
            if loop not in self.loop_body:
                faults.append("%s: %s %d names %d, which is no loop" % (where, kind, stmt, loop))
                continue
            up = parent.get(stmt)
            while up is not None and up != loop:
                up = parent.get(up)
            if up != loop:
                faults.append("%s: %s %d names loop %d, which does not enclose it" %
                              (where, kind, stmt, loop))

        def label_target(label, what):
            target = self.bound.get(label)
            if target is None:
                faults.append("%s: label %d of %s is bound to no label statement" %
                              (where, label, what))
            elif target not in reached:
                faults.append("%s: label %d of %s is bound to statement %d outside its "
                              "function" % (where, label, what, target))

        for stmt, label in self.gotos:
            if stmt in window:
                label_target(label, "goto %d" % stmt)
        for stmt, default, alt in self.cases:
            if stmt not in window:
                continue
            if default and default not in reached:
                faults.append("%s: the default target %d of switch %d is outside its function" %
                              (where, default, stmt))
            seen = set()
            while alt and alt in self.alts and alt not in seen:
                seen.add(alt)
                previous, target, label = self.alts[alt]
                if target not in reached:
                    faults.append("%s: the target %d of case alternative %d is outside its "
                                  "function" % (where, target, alt))
                label_target(label, "case alternative %d" % alt)
                alt = previous
        called = set()
        for callee, arguments in self.calls:
            callee_name = self.name_of(callee)
            if RUNTIME_ENTRY.match(callee_name) or callee_name == "<clinit>":
                continue
            if callee_name == "valueOf" and self.arg_value.get(arguments) in self.strings:
                continue
            called.add(callee_name)
        text, name = self.symbols.get(procedure, ("", "???"))
        self.functions.append((method_name(text, name), params_of(text), called, where))
        self.window = []
        self.calls = []

    def end(self, unit, where, faults):
        for h in self.window:
            if h in self.stmt_kind:
                faults.append("%s: statement %s made after the last function of its class "
                              "compilation" % (where, self.describe(h)))
        text, name = self.symbols.get(unit, ("", ""))
        if text.startswith("class ") or text.startswith("interface "):
            self.class_name = text.split(" ", 1)[1]
            self.unit_name = name or None


def check(path, compilations=None):
    """Checks one trace; answers its faults and appends each finished class compilation to
    compilations (when given)."""
    data = open(path, "rb").read()
    faults = []
    pos = 0
    line_no = 1
    comp = None  # the open class compilation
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
            args, end, extra = parse_call(data, m.end(), name, result)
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
            if comp is not None:
                faults.append("%s: inside an unfinished class compilation" % where)
            comp = Compilation(path, line_no - 1)
            continue
        if comp is None:
            faults.append("%s: outside a class compilation" % where)
            continue
        bad_handle = False
        for kind, value in args:
            if kind in "hz":
                if value == 0:
                    if kind == "h":
                        faults.append("%s: handle 0 where one is needed" % where)
                        bad_handle = True
                elif value not in comp.known:
                    faults.append("%s: handle %d was not returned earlier in this class "
                                  "compilation" % (where, value))
                    bad_handle = True
        if name == "VMT":
            t = args[0][1]
            if comp.tables.setdefault(t, result) != result:
                faults.append("%s: a second table symbol %d for type %d (first %d)" %
                              (where, result, t, comp.tables[t]))
        if name == "genSym" and args[0][1] == "SY_VMT":
            t = args[4][1]
            if t in comp.imported_tables:
                faults.append("%s: a second imported table symbol %d for type %d (first %d)" %
                              (where, result, t, comp.imported_tables[t]))
            comp.imported_tables.setdefault(t, result)
        if returns in "hz" and result:
            new = result not in comp.known
            comp.known.add(result)
        else:
            new = False
        if returns == "h" and not result:
            faults.append("%s: no handle returned" % where)
        if not bad_handle and (new or returns != "h"):
            comp.observe(name, args, result, extra, where, faults)
        if name == "endCompilation":
            comp.end(args[0][1], where, faults)
            if compilations is not None:
                compilations.append(comp)
            comp = None
    return faults


# javap's side: javap -p -v of class files, one text per file.
CLASS_LINE = re.compile(r"^(?:[^ ].*? )?(?:class|interface) (\S+)")
INVOKED = re.compile(r"// (?:Interface)?Method (\S+?):\(")


def javap_verbose(javap, files):
    """Answers {absolute path of a class file: javap -p -v's text of it}; one javap run."""
    out = subprocess.run([javap, "-p", "-v"] + files, capture_output=True, check=True,
                         text=True, encoding="latin-1").stdout
    texts = {}
    path, lines = None, []
    for line in out.split("\n"):
        if line.startswith("Classfile "):
            if path:
                texts[path] = "\n".join(lines)
            path, lines = os.path.realpath(line[len("Classfile "):].strip()), []
        lines.append(line)
    if path:
        texts[path] = "\n".join(lines)
    return texts


def javap_methods(text):
    """The methods of javap -p -v's text of one class: [(name, parameters, native, set of
    names of the methods its code invokes)]."""
    methods = []
    cls, current, body = None, None, False
    previous = ""  # the instruction before this line's
    for line in text.split("\n"):
        instruction, previous = previous, line.split(":", 1)[-1].strip()
        if not body:
            m = CLASS_LINE.match(line)
            if m and cls is None and not line.startswith("Classfile "):
                cls = m.group(1)
            body = line == "{"
            continue
        if line.startswith("  ") and not line.startswith("   ") and line.rstrip().endswith(";"):
            s = line.strip()[:-1]
            if s in ("static {}", "static {};"):
                current = ["<clinit>", "()", False, set()]
            elif "(" in s:
                cut = s.find(") throws ")
                if cut >= 0:
                    s = s[:cut + 1]
                head, params = s[:s.index("(")], s[s.index("("):]
                words = head.split()
                name = words[-1]
                if cls and (name == cls or name == cls.split(".")[-1]):
                    name = "<init>"
                current = [name, params.replace(" ", ""), "native" in words[:-1], set()]
            else:
                current = None
                continue
            methods.append(current)
            continue
        m = INVOKED.search(line)
        # dup; invokevirtual Object.getClass; pop: the class file's check of an outer instance
        # for null before an inner object is made, no call of the source.
        if m and m.group(1) == "java/lang/Object.getClass" and instruction == "dup":
            continue
        if m and current is not None:
            current[3].add(m.group(1).rsplit(".", 1)[-1].strip('"'))
    return methods


def class_files_by_unit(classes_dir):
    """The class files under classes_dir by unit name (the internal name, "/" made "_")."""
    found = {}
    for base, _, files in os.walk(classes_dir):
        for f in files:
            if f.endswith(".class"):
                path = os.path.join(base, f)
                internal = os.path.relpath(path, classes_dir)[:-len(".class")]
                internal = internal.replace(os.sep, "/")
                found.setdefault(internal.replace("/", "_"), []).append(
                    (internal, os.path.realpath(path)))
    return found


def class_file_of(comp, classes_dir, by_unit):
    """The class file of a class compilation's class under classes_dir, or None. The unit name
    is the flat name (nested and local classes' "$" names included); where two classes share a
    unit name, the one whose name the Java symbol's text gives."""
    if comp.class_name is None:
        return None
    candidates = by_unit.get(comp.unit_name, []) if comp.unit_name else []
    if len(candidates) == 1:
        return candidates[0][1]
    for internal, path in candidates:
        if internal.replace("/", ".") == comp.class_name:
            return path
    return os.path.realpath(os.path.join(classes_dir, *comp.class_name.split(".")) + ".class")


def compare_with_javap(compilations, shown):
    """Compares each class compilation (its class_file set) with javap's text of that file."""
    faults = []
    for comp in compilations:
        if comp.class_name is None:
            faults.append("%s: the class compilation names no class" % comp.where)
            continue
        if comp.class_file not in shown:
            faults.append("%s: no class file %s for %s" %
                          (comp.where, comp.class_file, comp.class_name))
            continue
        methods = [m for m in javap_methods(shown[comp.class_file]) if not m[2]]
        where = "%s: class %s" % (comp.where, comp.class_name)
        by_name_trace, by_name_javap = {}, {}
        for f in comp.functions:
            by_name_trace.setdefault(f[0], []).append(f)
        for m in methods:
            by_name_javap.setdefault(m[0], []).append(m)
        for n in sorted(set(by_name_trace) | set(by_name_javap)):
            t, j = by_name_trace.get(n, []), by_name_javap.get(n, [])
            if len(t) != len(j):
                faults.append("%s: %d genFunction for %s, javap shows %d non-native "
                              "method(s) of that name" % (where, len(t), n, len(j)))
                continue
            pairs = []
            if sorted(f[1] or "" for f in t) == sorted(m[1] for m in j):
                left = list(j)
                for f in t:
                    m = next(m for m in left if m[1] == f[1])
                    left.remove(m)
                    pairs.append(((n + f[1], f[2]), m))
            else:
                # Parameter types written differently: the overloads together.
                pairs.append(((n, set().union(*(f[2] for f in t))),
                              [n, "", False, set().union(*(m[3] for m in j))]))
            for (label, called), m in pairs:
                for c in sorted(called - m[3]):
                    faults.append("%s, method %s: calls %s, which javap does not show invoked" %
                                  (where, label, c))
                # getClass is how class files check an outer instance for null (dup,
                # invokevirtual getClass, pop); the native path calls nothing for it.
                for c in sorted(m[3] - called - {"getClass"}):
                    faults.append("%s, method %s: does not call %s, which javap shows invoked" %
                                  (where, label, c))
    return faults


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--classes", help="the folder of the compiled class files")
    parser.add_argument("--javap", help="javap, with --classes")
    parser.add_argument("traces", nargs="*")
    opts = parser.parse_args(argv[1:])
    if not opts.traces or bool(opts.classes) != bool(opts.javap):
        print(__doc__)
        return 2
    faults = []
    compilations = []
    for path in opts.traces:
        faults += check(path, compilations)
    if opts.classes:
        files = set()
        by_unit = class_files_by_unit(opts.classes)
        for comp in compilations:
            comp.class_file = class_file_of(comp, opts.classes, by_unit)
            if comp.class_file and os.path.isfile(comp.class_file):
                files.add(comp.class_file)
        shown = javap_verbose(opts.javap, sorted(files)) if files else {}
        faults += compare_with_javap(compilations, shown)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
