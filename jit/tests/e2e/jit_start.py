#!/usr/bin/env python3
"""Runs a program in the stand-in VM with velojit_g loaded and checks the JIT's start-up: the
banner, the control library found only in the JIT's own folder (or named by JAVA_CONTROL as a
plain file name), the block it receives, the failure lines of methods that are not compiled, and
big(I)I compiled and installed (its division by zero caught inside the compiled method).

usage: jit_start.py <javac> <java> <wine-run> <e2e dir> <core classes> <work dir> <Hello.java>
"""
import os
import shutil
import subprocess
import sys

BANNER = "Velomark(tm) 1.1.2.018 for Java (JDK 1.1), x86 version.\n"
BLOCK = "LinkCTRL hooks empty, callbacks set, classes listed\n"


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    javac, java, wine_run, e2e, core, work, source = sys.argv[1:8]
    classes = os.path.join(work, "classes")
    os.makedirs(classes, exist_ok=True)
    subprocess.run([javac, "-source", "8", "-target", "8", "-XDstringConcat=inline", "-Xlint:-options",
                    "-bootclasspath", core, "-d", classes, source], check=True)
    # A second JIT folder without KOVALCTL.DLL, holding a copy named OTHER.DLL.
    other = os.path.join(work, "jitdir")
    os.makedirs(other, exist_ok=True)
    for name in os.listdir(e2e):
        if name.lower() != "kovalctl.dll":
            shutil.copy(os.path.join(e2e, name), other)
    kovalctl = [n for n in os.listdir(e2e) if n.lower() == "kovalctl.dll"][0]
    shutil.copy(os.path.join(e2e, kovalctl), os.path.join(other, "OTHER.DLL"))

    cases = [
        # (what, JIT folder, JAVA_CONTROL or None, working directory, control library expected)
        ("KOVALCTL.DLL beside the JIT", e2e, None, work, True),
        ("empty JAVA_CONTROL", e2e, "", work, True),
        ("300-character JAVA_CONTROL", e2e, "A" * 300, work, True),
        ("JAVA_CONTROL names a file beside the JIT", other, "OTHER.DLL", work, True),
        ("KOVALCTL.DLL only in the working directory", other, None, e2e, False),
        ("JAVA_CONTROL with a path", other, winpath(os.path.join(e2e, kovalctl)), work, False),
        ("JAVA_CONTROL names a missing file", other, "NONE.DLL", work, False),
    ]
    # What the installed JVM prints is what the program must print with the JIT loaded.
    expected_out = subprocess.run([java, "-cp", classes, "Hello"], capture_output=True, check=True,
                                  timeout=120).stdout.decode()
    failures = 0
    for what, folder, control, cwd, loaded in cases:
        record = os.path.join(work, "record.txt")
        if os.path.exists(record):
            os.remove(record)
        env = dict(os.environ)
        env["KOVALCTL_RECORD"] = winpath(record)
        env.pop("JAVA_CONTROL", None)
        if control is not None:
            env["JAVA_CONTROL"] = control
        run = subprocess.run([wine_run, os.path.join(folder, "qesdbkjv.exe"), "-jit", "-classpath",
                              winpath(classes), "Hello"], capture_output=True, env=env, cwd=cwd, timeout=300)
        out = run.stdout.decode(errors="replace").replace("\r\n", "\n")
        err = run.stderr.decode(errors="replace").replace("\r\n", "\n")
        text = open(record).read() if os.path.exists(record) else ""
        problems = []
        if run.returncode != 0:
            problems.append(f"exit code {run.returncode}")
        if out != expected_out or len(out.splitlines()) != 4:
            problems.append(f"output {out!r}")
        if not err.startswith(BANNER):
            problems.append("no banner first on stderr")
        if "method big(I)I of class Hello" in err:
            problems.append("big(I)I not compiled")
        if "\nJIT compiler: Translation to machine code not available \n    method main([Ljava/lang/String;)V of class Hello\n" not in err:
            problems.append("no failure line for main")
        if "method main(" in err and "<clinit>" in err:
            problems.append("class initialiser compiled")
        if loaded:
            if not text.startswith(BLOCK):
                problems.append(f"record {text!r}")
            if "after-compile Hello.big(I)I: installed\n" not in text:
                problems.append("after-compile hook not called for big(I)I, or it was not installed")
        elif text:
            problems.append(f"control library loaded: {text!r}")
        print(("FAIL " if problems else "ok   ") + what + ("" if not problems else ": " + "; ".join(problems)))
        if problems:
            print("  stderr: " + err[-600:])
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
