#!/usr/bin/env python3
"""Compiles debugger expressions at lines of Sample.java with kavo's compiler service (the host
program) and evaluates the classes on the installed JVM under -Xverify:all through EvalCheck,
a map-backed evaluator context; checks values, stores, the emitted code, the error texts and the
symbols the host names at source positions.

usage: run_eval.py host support-dir classes.zip work-dir javac java javap [runner...]
"""
import pathlib
import re
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
SAMPLE = HERE / "Sample.java"


def line_of(marker):
    for n, text in enumerate(SAMPLE.read_text().splitlines(), 1):
        if marker in text:
            return n
    raise SystemExit("no line with " + marker)


# (name, line marker, expression, frame values, expected output lines or error pattern)
VALUE_CASES = [
    ("IntPlusOne", "int j = i * 2;", "i + 1", ["i=41"], ["42 (Integer)", "i=41"]),
    ("FieldOfThis", "int j = i * 2;", "field * 2", ["this.field=7"],
     ["14 (Integer)", "this.field=7"]),
    ("AssignLong", "total = total + j;", "big = big + 5", ["big=37L"], ["42 (Long)", "big=42"]),
    ("PostDecrement", "int j = i * 2;", "i--", ["i=43"], ["43 (Integer)", "i=42"]),
    ("ArrayElement", "return j + field", "values[1] + j", ["values=[5,40,7]", "j=2"],
     ["42 (Integer)", "values=[5, 40, 7]", "j=2"]),
    ("StaticOfAnotherClass", "return k + k;", "Sample.counter + k", ["Sample.counter=39", "k=3"],
     ["42 (Integer)", "Sample.counter=39", "k=3"]),
    ("StringLocal", "int j = i * 2;", "s", ['s="forty-two"'], ["forty-two (String)", "s=forty-two"]),
    ("Comparison", "int j = i * 2;", "i > 40 && i < 50", ["i=41"], ["true (Boolean)", "i=41"]),
    ("FieldStore", "total = total + j;", "field = 42", ["this.field=7"],
     ["42 (Integer)", "this.field=42"]),
    ("FieldPostIncrement", "total = total + j;", "field++", ["this.field=7"],
     ["7 (Integer)", "this.field=8"]),
    ("LongFieldCompound", "return j + field", "total += i", ["this.total=5L", "i=37"],
     ["42 (Long)", "this.total=42", "i=37"]),
    ("ElementStore", "return j + field", "values[1] = 42", ["values=[5,40,7]"],
     ["42 (Integer)", "values=[5, 42, 7]"]),
    ("ElementCompound", "return j + field", "values[0] += 37", ["values=[5,40,7]"],
     ["42 (Integer)", "values=[42, 40, 7]"]),
    ("ElementPostIncrement", "return j + field", "values[1]++", ["values=[5,40,7]"],
     ["40 (Integer)", "values=[5, 41, 7]"]),
    ("ArrayLength", "return j + field", "values.length + 39", ["values=[5,40,7]"],
     ["42 (Integer)", "values=[5, 40, 7]"]),
    ("StaticStore", "return k + k;", "counter = 42", ["Sample.counter=3"],
     ["42 (Integer)", "Sample.counter=42"]),
    ("StringConcatenation", "int j = i * 2;", "s + i", ['s="forty-"', "i=2"],
     ["forty-2 (String)", "s=forty-", "i=2"]),
    ("InMemberClass", "return 2 * h;", "h + 1", ["h=41"], ["42 (Integer)", "h=41"]),
    ("LocalArrayInExpression", "int j = i * 2;", "new int[] {40, 2}[0] + 2", [], ["42 (Integer)"]),
    # The host hands the text over as UTF-8: two characters, the first U+00E9.
    ("NonAsciiLiteral", "int j = i * 2;", '"\u00e9t".length() * 20 + "\u00e9".charAt(0) - 231', [],
     ["42 (Integer)"]),
    # A loop's variable inside its body; the local total hides the field of that name.
    ("LoopBody", "total += values[n];", "total + n", ["total=40", "n=2"],
     ["42 (Integer)", "total=40", "n=2"]),
    ("TryBody", "return total / values.length;", "total", ["total=42"],
     ["42 (Integer)", "total=42"]),
    ("CatchClause", "return none;", "none + 43", ["none=-1"], ["42 (Integer)", "none=-1"]),
    ("EmptyMethodBody", "void empty() {", "field * 6", ["this.field=7"],
     ["42 (Integer)", "this.field=7"]),
]

# A long store puts the frame's handle below the two-word value; a decrement adds -1.
CODE_CASES = [
    ("AssignLong", ["dup_x2", "pop", "IEvaluatorContext.setLongValue:(J)V"]),
    ("PostDecrement", ["getIntValue", "iconst_m1", "iadd", "aload_1", "String i",
                       "IEvaluatorContext.getField", "swap", "IEvaluatorContext.setIntValue:(I)V"]),
    ("ArrayLength", ['String length', "IEvaluatorContext.getField", "getIntValue"]),
]

ERROR_CASES = [
    ("BeforeFirstClass", 1, "i + 1",
     r"cannot evaluate expression: error in source .*Sample\.java:1: error #800: "
     r"not a valid line for an expression"),
    ("RemoteCall", "return j + field", "s.length()",
     r"error in expression \(column = 2\): not supported: remote method calls"),
    ("UnknownName", "int j = i * 2;", "nothing + 1",
     r"error in expression \(column = 1\): variable nothing not found in class Sample"),
    ("StaticMethodCall", "return k + k;", "twice(21)",
     r"error in expression \(column = 1\): not supported: remote method calls"),
    ("LocalOfAnotherMethod", "return k + k;", "big",
     r"error in expression \(column = 1\): variable big not found in class Sample"),
    ("LoopVariableAfterTheLoop", "return total / values.length;", "n",
     r"error in expression \(column = 1\): variable n not found in class Sample"),
    ("SyntaxError", "return k + k;", "k +",
     r"error in expression \(column = 4\): illegal start of expression"),
    # Tokens after the expression are an error, not ignored.
    ("TrailingTokens", "return k + k;", "k + 1 ) ) junk",
     r"error in expression \(column = 7\): malformed expression"),
    ("TrailingExpression", "return k + k;", "k; k",
     r"error in expression \(column = 4\): malformed expression"),
    # An anonymous class needs a class and locals of its own: the expression cannot be evaluated.
    ("AnonymousClass", "int j = i * 2;", "new Object() { }",
     r"error in expression \(column = 11\): expression cannot be evaluated"),
    ("AnonymousClassArgument", "int j = i * 2;", "i + new Object() { int v = 2; }.hashCode()",
     r"error in expression \(column = 15\): expression cannot be evaluated"),
]

# One debugging session: several evaluations by one compiler service, failed ones between good
# ones, at lines of different methods. (name, line marker, expression, frame values, expected
# output lines, or None for an error text of the pattern given instead.)
SESSION = [
    ("S1", "return k + k;", "nothing + 1", None,
     r"error in expression \(column = 1\): variable nothing not found in class Sample"),
    ("S2", "total = total + j;", "big = big + 5", ["big=37L"], ["42 (Long)", "big=42"]),
    ("S3", "return j + field", "s.length()", None,
     r"error in expression \(column = 2\): not supported: remote method calls"),
    ("S4", "return j + field", "values[1] + j", ["values=[5,40,7]", "j=2"],
     ["42 (Integer)", "values=[5, 40, 7]", "j=2"]),
    ("S5", "return k + k;", "k + counter", ["k=2", "Sample.counter=40"],
     ["42 (Integer)", "k=2", "Sample.counter=40"]),
    ("S6", "return k + k;", "big", None,
     r"error in expression \(column = 1\): variable big not found in class Sample"),
]

# (line marker, text under the position, expected symbol): the host's -symbol mode names what
# the checked source declares or uses at a line and column.
SYMBOL_CASES = [
    ("long big = i;", "i;", "variable i"),
    ("long big = i;", "long", "class long"),
    ("int n = values.length;", "values", "variable values"),
    ("int n = values.length;", ".length", "variable length"),
    ("total = total + j;", "j;", "variable j"),
    ("return 2 * h;", "h;", "variable h"),
    ("The debugged source", "debugged", "none"),
]


def main():
    host, support, classes_zip, work, javac, java, javap, *runner = sys.argv[1:]
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    classpath = classes_zip + (";" if runner else ":") + support
    subprocess.run([javac, "-nowarn", "-cp", support, "-d", str(work), str(HERE / "EvalCheck.java")],
                   check=True)
    failures = []

    def compile_expr(name, line, expr):
        out = work / (name + ".class")
        if out.exists():
            out.unlink()
        if not isinstance(line, int):
            line = line_of(line)
        r = subprocess.run([*runner, host, "-classpath", classpath, str(SAMPLE), str(line), expr,
                            str(out)], capture_output=True, text=True)
        return r, out

    def run_check(out, frame):
        # The output lines, or the failure's text when the JVM refused or the run failed.
        run = subprocess.run([java, "-Xverify:all", "-cp", str(work) + ":" + support, "EvalCheck",
                              str(out), *frame], capture_output=True, text=True)
        return run.stdout.splitlines() if run.returncode == 0 else [run.stdout + run.stderr]

    for name, marker, expr, frame, expected in VALUE_CASES:
        r, out = compile_expr(name, marker, expr)
        if r.returncode != 0 or not out.exists():
            failures.append(f"{name}: host failed ({r.returncode}): {r.stdout}{r.stderr}")
            continue
        got = run_check(out, frame)
        if got != expected:
            failures.append(f"{name}: expected {expected}, got {got}")

    def eval_code(out):
        listing = subprocess.run([javap, "-c", "-p", str(out)], capture_output=True, text=True).stdout
        code = [re.sub(r"^\s*\d+: ", "", l).strip() for l in listing.splitlines()
                if re.match(r"^\s*\d+: ", l)]
        code = code[code.index("aload_1"):] if "aload_1" in code else code
        return listing, [" ".join(c.split("//")[0].split()) for c in code], code

    # The code of i + 1: the local through its handle, the constant, iadd, the boxing call.
    r, out = compile_expr("Listing", "int j = i * 2;", "i + 1")
    if out.exists():
        listing, got, _ = eval_code(out)
        want = ["aload_1", "ldc #", "invokeinterface #", "invokeinterface #", "iconst_1", "iadd",
                "invokestatic #", "areturn"]
        if [g[:len(w)] for g, w in zip(got, want)] != want or len(got) != len(want) \
                or "getField" not in listing or "getIntValue" not in listing \
                or "EvalSupport.box:(I)Ljava/lang/Object;" not in listing:
            failures.append("Listing: unexpected code\n" + listing)
    else:
        failures.append(f"Listing: host failed: {r.stdout}{r.stderr}")

    # Code shapes of classes compiled above: (class, consecutive instructions, with comments).
    for name, want in CODE_CASES:
        out = work / (name + ".class")
        if not out.exists():
            continue  # its value case failed already
        listing, _, code = eval_code(out)
        if not any(all(w in c for w, c in zip(want, code[i:i + len(want)]))
                   for i in range(len(code) - len(want) + 1)):
            failures.append(f"{name}: no {want} in\n{listing}")

    for name, marker, expr, pattern in ERROR_CASES:
        r, out = compile_expr(name, marker, expr)
        text = r.stdout.strip()
        if r.returncode != 1 or not re.fullmatch(pattern, text) or out.exists():
            failures.append(f"{name}: expected /{pattern}/, got ({r.returncode}) {text} {r.stderr}")

    # The session: every triple in one host run; the error texts come in order, one a line.
    triples = []
    for name, marker, expr, _, _ in SESSION:
        out = work / (name + ".class")
        if out.exists():
            out.unlink()
        triples += [str(line_of(marker)), expr, str(out)]
    r = subprocess.run([*runner, host, "-classpath", classpath, str(SAMPLE), *triples],
                       capture_output=True, text=True)
    errors = [p for _, _, _, frame, p in SESSION if frame is None]
    texts = r.stdout.strip().splitlines()
    if r.returncode != 1 or len(texts) != len(errors) \
            or not all(re.fullmatch(p, t) for p, t in zip(errors, texts)):
        failures.append(f"Session: expected /{errors}/, got ({r.returncode}) {texts} {r.stderr}")
    for name, _, _, frame, expected in SESSION:
        out = work / (name + ".class")
        if frame is None:
            if out.exists():
                failures.append(f"Session {name}: a class was written for a failed evaluation")
            continue
        got = run_check(out, frame)
        if got != expected:
            failures.append(f"Session {name}: expected {expected}, got {got}")

    for marker, under, expected in SYMBOL_CASES:
        line = line_of(marker)
        column = SAMPLE.read_text().splitlines()[line - 1].index(under) + 1
        r = subprocess.run([*runner, host, "-classpath", classpath, "-symbol", str(SAMPLE),
                            str(line), str(column)], capture_output=True, text=True)
        if r.returncode != 0 or r.stdout.strip() != expected:
            failures.append(f"symbol at {line}:{column}: expected {expected}, "
                            f"got ({r.returncode}) {r.stdout.strip()} {r.stderr}")

    for f in failures:
        print("FAIL", f)
    total = len(VALUE_CASES) + 1 + len(CODE_CASES) + len(ERROR_CASES) + len(SESSION) + \
        len(SYMBOL_CASES)
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
