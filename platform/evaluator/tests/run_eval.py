#!/usr/bin/env python3
"""Compiles debugger expressions at lines of Sample.java with kavo's compiler service (the host
program) and evaluates the classes on the installed JVM under -Xverify:all through EvalCheck,
a map-backed evaluator context; checks values, stores, the emitted code and the error texts.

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
]

ERROR_CASES = [
    ("BeforeFirstClass", 1, "i + 1",
     r"cannot evaluate expression: error in source .*Sample\.java:1: error #800: "
     r"not a valid line for an expression"),
    ("RemoteCall", "return j + field", "s.length()",
     r"error in expression \(column = 2\): not supported: remote method calls"),
    ("UnknownName", "int j = i * 2;", "nothing + 1",
     r"error in expression \(column = 1\): .*nothing"),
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

    for name, marker, expr, frame, expected in VALUE_CASES:
        r, out = compile_expr(name, marker, expr)
        if r.returncode != 0 or not out.exists():
            failures.append(f"{name}: host failed ({r.returncode}): {r.stdout}{r.stderr}")
            continue
        run = subprocess.run([java, "-Xverify:all", "-cp", str(work) + ":" + support, "EvalCheck",
                              str(out), *frame], capture_output=True, text=True)
        got = run.stdout.splitlines()
        if run.returncode != 0 or got != expected:
            failures.append(f"{name}: expected {expected}, got {got} {run.stderr}")

    # The code of i + 1: the local through its handle, the constant, iadd, the boxing call.
    r, out = compile_expr("Listing", "int j = i * 2;", "i + 1")
    if out.exists():
        listing = subprocess.run([javap, "-c", "-p", str(out)], capture_output=True, text=True).stdout
        code = [re.sub(r"^\s*\d+: ", "", l).strip() for l in listing.splitlines()
                if re.match(r"^\s*\d+: ", l)]
        eval_code = code[code.index("aload_1"):] if "aload_1" in code else code
        want = ["aload_1", "ldc #", "invokeinterface #", "invokeinterface #", "iconst_1", "iadd",
                "invokestatic #", "areturn"]
        got = [c.split("//")[0].strip() for c in eval_code]
        if [g[:len(w)] for g, w in zip(got, want)] != want or len(got) != len(want) \
                or "getField" not in listing or "getIntValue" not in listing \
                or "EvalSupport.box:(I)Ljava/lang/Object;" not in listing:
            failures.append("Listing: unexpected code\n" + listing)
    else:
        failures.append(f"Listing: host failed: {r.stdout}{r.stderr}")

    for name, marker, expr, pattern in ERROR_CASES:
        r, out = compile_expr(name, marker, expr)
        text = r.stdout.strip()
        if r.returncode != 1 or not re.fullmatch(pattern, text) or out.exists():
            failures.append(f"{name}: expected /{pattern}/, got ({r.returncode}) {text} {r.stderr}")

    for f in failures:
        print("FAIL", f)
    print(f"{len(VALUE_CASES) + 1 + len(ERROR_CASES) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
