#!/usr/bin/env python3
"""Runs one group of valid Java sources through kavo's native path and checks what it leaves.

The group is compiled once plainly (and once plainly with -g), then in fresh copies of the
sources with `-native -printtree -verbose`, alone and with each of -checkvmt, -g and -unsafe:

- every native compile ends with status 0;
- check_trace.py accepts its dump.xxx against the class files it wrote (javap);
- its class files equal the plain compile's (the -g one's for -g) byte for byte, except that a
  class the plain compile gave no static initialiser has one more method, "static {}", whose
  code is a single return (javap -c -p -l of both, constant-pool indexes aside);
- with -checkvmt, every ".vmt" file lists the class's non-static fields without a ConstantValue
  attribute, as javap shows them, newest first, each ended by CR LF (an array type's file is
  empty); every compiled class has its file; a second compile in the same folder ends with
  status 0 and leaves the same files with the same texts.

usage: run_corpus.py --kavo KAVO [--emulator RUNNER] --sdk SDK --javap JAVAP --checker CHECKER
                     --work DIR (--root DIR FILE... | --generate GEN --classes N)
Sources are named relative to --root (package folders kept); with --generate the group is the
program the generator writes. Under an emulator (kavo.exe under Wine) source names are given
with backslashes.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import zipfile

FLAG_SETS = [
    ["-printtree", "-verbose"],
    ["-printtree", "-verbose", "-checkvmt"],
    ["-printtree", "-verbose", "-g"],
    ["-printtree", "-verbose", "-unsafe"],
]

faults = []


def fault(text):
    faults.append(text)
    print("FAULT: " + text)


def run_kavo(opts, folder, flags, sources, out):
    names = [s.replace("/", "\\") for s in sources] if opts.emulator else sources
    cmd = ([opts.emulator] if opts.emulator else []) + [opts.kavo, "-quiet"] + flags + [
        "-d", out] + names
    env = dict(os.environ, JAVA_HOME=opts.sdk)
    env.pop("CLASSPATH", None)
    p = subprocess.run(cmd, cwd=folder, env=env, capture_output=True)
    return p.returncode, (p.stdout + p.stderr).decode("latin-1")


def class_files(folder):
    found = {}
    for base, _, files in os.walk(folder):
        for f in files:
            if f.endswith(".class"):
                path = os.path.join(base, f)
                found[os.path.relpath(path, folder).replace(os.sep, "/")] = path
    return found


def read(path):
    with open(path, "rb") as f:
        return f.read()


def javap_chunks(javap, args):
    """javap's output split per class: {internal class name: text}."""
    p = subprocess.run([javap] + args, capture_output=True)
    text = p.stdout.decode("utf-8", "replace")
    chunks = {}
    for chunk in re.split(r"(?m)^(?=Classfile |Compiled from )", text):
        m = re.search(r"this_class: #\d+\s+// (\S+)", chunk)
        if m:
            chunks[m.group(1)] = chunk
    if p.returncode != 0 and not chunks:
        fault("javap failed: %s" % p.stderr.decode("utf-8", "replace")[-500:])
    return chunks


def javap_code(javap, paths):
    """javap -c -p -l of each class file (one javap run), constant-pool indexes and the file's
    own particulars (path, time, size, checksum) removed, in the order of paths."""
    if not paths:
        return []
    p = subprocess.run([javap, "-sysinfo", "-c", "-p", "-l"] + paths, capture_output=True)
    text = p.stdout.decode("utf-8", "replace")
    chunks = re.split(r"(?m)^Classfile .*\n", text)[1:]
    if len(chunks) != len(paths):
        fault("javap -c showed %d of %d class files: %s" %
              (len(chunks), len(paths), p.stderr.decode("utf-8", "replace")[-500:]))
        return [""] * len(paths)
    texts = []
    for chunk in chunks:
        chunk = re.sub(r"#\d+(,\s*\d+)?", "#", chunk)
        texts.append(re.sub(r"(?m)^  (Last modified|MD5|SHA-256).*\n", "", chunk))
    return texts


def nonblank(text):
    return [line.rstrip() for line in text.split("\n") if line.strip()]


def without_return_only_clinit(text):
    """The text with a return-only "static {};" block taken out, or None when it has none."""
    blocks = text.split("\n\n")
    for i, block in enumerate(blocks):
        lines = block.strip("\n").split("\n")
        head = lines[0].rstrip("}").rstrip()
        if head.strip() != "static {};":
            continue
        code = [l.strip() for l in lines if re.match(r"\s+\d+: ", l)]
        if code != ["0: return"]:
            return None
        rest = blocks[:i] + blocks[i + 1:]
        # The last member carries the class's closing brace.
        if lines[-1] == "}":
            rest.append("}")
        return "\n\n".join(rest)
    return None


# (plain class file bytes, native class file bytes) pairs already found to differ as allowed.
accepted = set()


def compare_classes(opts, plain, native, label):
    a, b = class_files(plain), class_files(native)
    if sorted(a) != sorted(b):
        fault("%s: class files differ in name: plain %s, native %s" % (label, sorted(a), sorted(b)))
    differing = [n for n in sorted(a) if n in b and read(a[n]) != read(b[n]) and
                 (read(a[n]), read(b[n])) not in accepted]
    if not differing:
        return
    texts = javap_code(opts.javap, [a[n] for n in differing] + [b[n] for n in differing])
    plain_texts, native_texts = texts[:len(differing)], texts[len(differing):]
    for name, pt, nt in zip(differing, plain_texts, native_texts):
        if re.search(r"(?m)^  static \{\};", pt):
            fault("%s: %s differs from the plain compile's, which has a static initialiser" %
                  (label, name))
            continue
        stripped = without_return_only_clinit(nt)
        if stripped is None:
            fault("%s: %s differs from the plain compile's without a return-only static {}" %
                  (label, name))
        elif nonblank(stripped) != nonblank(pt):
            fault("%s: %s differs from the plain compile's beyond the return-only static {}\n"
                  "--- plain\n%s\n--- native\n%s" % (label, name, pt, nt))
        else:
            accepted.add((read(a[name]), read(b[name])))


def unit_name(internal):
    return internal.replace("/", "_")


def instance_fields(chunk):
    """The non-static fields without ConstantValue of a javap -p -v text, in file order."""
    body = chunk[chunk.find("\n{\n"):] if "\n{\n" in chunk else chunk
    fields = []
    for member in re.split(r"\n(?=  \S)", body):
        lines = member.split("\n")
        decl = lines[0].strip()
        desc = next((l.strip()[len("descriptor: "):] for l in lines
                     if l.strip().startswith("descriptor: ")), None)
        if desc is None or desc.startswith("(") or not decl.endswith(";"):
            continue
        flags = next((l for l in lines if l.strip().startswith("flags:")), "")
        if "ACC_STATIC" in flags or any(l.strip().startswith("ConstantValue:") for l in lines):
            continue
        fields.append(decl[:-1].split()[-1])
    return fields


def check_vmt_files(opts, folder, out, label):
    vmts = sorted(f for f in os.listdir(folder) if f.endswith(".vmt"))
    compiled = {n[:-len(".class")]: p for n, p in class_files(out).items()}
    library = zipfile.ZipFile(os.path.join(opts.sdk, "lib", "classes.zip"))
    lib_names = [n[:-len(".class")] for n in library.namelist() if n.endswith(".class")]
    # The runtime class of natively compiled code, beside the library.
    runtime_dir = os.path.join(opts.sdk, "classes")
    runtime = {n[:-len(".class")]: p for n, p in class_files(runtime_dir).items()}
    by_unit = {}
    for n in list(compiled) + lib_names + list(runtime):
        by_unit.setdefault(unit_name(n), set()).add(n)
    wanted = {}
    for v in vmts:
        stem = v[:-len(".vmt")]
        if stem.endswith("__Array"):
            if read(os.path.join(folder, v)) != b"":
                fault("%s: %s (an array type's) is not empty" % (label, v))
            continue
        owners = by_unit.get(stem, set())
        if len(owners) != 1:
            fault("%s: %s names %s" % (label, v, sorted(owners) or "no class"))
            continue
        wanted[next(iter(owners))] = v
    for n in compiled:
        if unit_name(n) + ".vmt" not in vmts:
            fault("%s: no %s.vmt for the compiled class %s" % (label, unit_name(n), n))
    # One javap run over class files: the compiled ones and the library's, taken out of its
    # archive (by name, javap would show the running JDK's own classes of java.*).
    paths = []
    for n in sorted(wanted):
        if n in compiled:
            paths.append(compiled[n])
        elif n in runtime:
            paths.append(runtime[n])
        else:
            paths.append(library.extract(n + ".class", os.path.join(folder, "library-classes")))
    shown = javap_chunks(opts.javap, ["-p", "-v"] + paths) if paths else {}
    for n, v in sorted(wanted.items()):
        if n not in shown:
            fault("%s: javap shows nothing of %s" % (label, n))
            continue
        expected = "".join(f + "\r\n" for f in reversed(instance_fields(shown[n])))
        got = read(os.path.join(folder, v)).decode("latin-1")
        if got != expected:
            fault("%s: %s holds %r, javap shows the instance fields %r" % (label, v, got, expected))


def vmt_texts(folder):
    return {f: read(os.path.join(folder, f)) for f in os.listdir(folder) if f.endswith(".vmt")}


def main():
    p = argparse.ArgumentParser(usage=__doc__)
    p.add_argument("--kavo", required=True)
    p.add_argument("--emulator", default="")
    p.add_argument("--sdk", required=True)
    p.add_argument("--javap", required=True)
    p.add_argument("--checker", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--root")
    p.add_argument("--generate")
    p.add_argument("--classes", default="3")
    p.add_argument("files", nargs="*")
    opts = p.parse_args()
    work = os.path.abspath(opts.work)
    shutil.rmtree(work, ignore_errors=True)
    src = os.path.join(work, "src")
    os.makedirs(src)
    if opts.generate:
        subprocess.run([sys.executable, opts.generate, src, "--classes", opts.classes], check=True,
                       stdout=subprocess.DEVNULL)
        sources = sorted(f for f in os.listdir(src) if f.endswith(".java"))
    else:
        sources = sorted(opts.files)
        for s in sources:
            os.makedirs(os.path.dirname(os.path.join(src, s)), exist_ok=True)
            shutil.copyfile(os.path.join(opts.root, s), os.path.join(src, s))
    if not sources:
        print("no sources")
        return 2
    runtime = os.path.join(opts.sdk, "classes", "tessaly", "bin", "runtime.class")
    if not os.path.isfile(runtime):
        print("the runtime class %s was not built: nothing to run" % runtime)
        return 77

    plain = {}
    for g in (False, True):
        out = os.path.join(work, "plain-g" if g else "plain")
        os.makedirs(out)
        status, text = run_kavo(opts, src, ["-g"] if g else [], sources, out)
        if status != 0:
            print("the plain compile failed (status %d):\n%s" % (status, text))
            return 1
        plain[g] = out

    # The traces, checked together at the end against the class files of the first run (the
    # runs' class files differ at most in -g's debugging attributes, which the checker does not
    # read).
    dumps, classes = [], None
    for flags in FLAG_SETS:
        label = " ".join(["-native"] + flags)
        folder = os.path.join(work, "run" + "".join(f.replace("-", "_") for f in flags[2:]))
        shutil.copytree(src, folder)
        out = os.path.join(folder, "out")
        os.makedirs(out)
        status, text = run_kavo(opts, folder, ["-native"] + flags, sources, out)
        if status == 3 and text.rstrip().endswith("Compiler internal error.\nnative lowering"):
            print("kavo has no native lowering installed: nothing to run")
            return 77
        if status != 0:
            fault("%s: status %d\n%s" % (label, status, text[-3000:]))
            continue
        dump = os.path.join(folder, "dump.xxx")
        if not os.path.isfile(dump):
            fault("%s: no dump.xxx" % label)
            continue
        dumps.append(dump)
        if classes is None:
            classes = out
        compare_classes(opts, plain["-g" in flags], out, label)
        if "-checkvmt" in flags:
            check_vmt_files(opts, folder, out, label)
            first = vmt_texts(folder)
            shutil.rmtree(out)
            os.makedirs(out)
            status, text = run_kavo(opts, folder, ["-native"] + flags, sources, out)
            if status != 0:
                fault("%s, second compile: status %d\n%s" % (label, status, text[-3000:]))
            elif vmt_texts(folder) != first:
                fault("%s, second compile: the .vmt files changed" % label)
    if dumps:
        c = subprocess.run([sys.executable, opts.checker, "--classes", classes, "--javap",
                            opts.javap] + dumps, capture_output=True, text=True)
        if c.returncode != 0:
            fault("the trace checker refuses:\n%s%s" % (c.stdout[-6000:], c.stderr[-2000:]))
    if faults:
        print("%d fault(s)" % len(faults))
        return 1
    print("%d source(s), %d native compiles: all checks passed" % (len(sources), len(FLAG_SETS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
