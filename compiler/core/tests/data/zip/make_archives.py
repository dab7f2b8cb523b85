#!/usr/bin/env python3
"""Makes the archive fixtures of the zip store tests with zip, jar and Python's zipfile, and
writes for each readable archive its manifest: every entry as `unzip -Z1` names it, with the
size and CRC-32 of what `unzip -p` extracts (or "directory"). Run from this directory."""
import os, random, shutil, subprocess, tempfile, zipfile, zlib

here = os.path.abspath(os.path.dirname(__file__))


def tree(root):
    rnd = random.Random(1997)
    files = {
        "pkg/A.class": bytes([0xCA, 0xFE, 0xBA, 0xBE]) + b"class A" * 40,
        "pkg/sub/B.class": b"class B " * 500,
        "java/lang/Object.class": bytes(range(256)) * 4,
        "top.txt": b"top level\n",
        "empty.txt": b"",
        "random.bin": bytes(rnd.getrandbits(8) for _ in range(3000)),
    }
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return sorted(files)


def manifest(archive):
    names = subprocess.run(["unzip", "-Z1", archive], capture_output=True, check=True).stdout
    lines = []
    for name in names.decode("latin-1").splitlines():
        if name.endswith("/"):
            lines.append(name + "\tdirectory")
            continue
        data = subprocess.run(["unzip", "-p", archive, name], capture_output=True, check=True).stdout
        lines.append("%s\t%d\t%08x" % (name, len(data), zlib.crc32(data)))
    with open(archive + ".manifest", "w") as f:
        f.write("\n".join(sorted(lines)) + "\n")


def main():
    work = tempfile.mkdtemp()
    src = os.path.join(work, "src")
    names = tree(src)
    out = lambda n: os.path.join(here, n)
    for n in os.listdir(here):
        if n.endswith((".zip", ".jar", ".manifest")):
            os.remove(out(n))
    subprocess.run(["zip", "-q", "-X", "-r", out("zip-deflated.zip"), "."], cwd=src, check=True)
    subprocess.run(["zip", "-q", "-X", "-0", "-r", out("zip-stored.zip"), "."], cwd=src, check=True)
    subprocess.run(["jar", "cf", out("jar.jar"), "."], cwd=src, check=True)
    subprocess.run(["zip", "-q", "-X", "-P", "secret", out("encrypted.zip"), "top.txt"], cwd=src,
                   check=True)
    with zipfile.ZipFile(out("python.zip"), "w") as z:
        for i, n in enumerate(names):
            z.write(os.path.join(src, n), n,
                    compress_type=zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED)
    with zipfile.ZipFile(out("bzip2.zip"), "w", compression=zipfile.ZIP_BZIP2) as z:
        z.write(os.path.join(src, "top.txt"), "top.txt")
    # An archive comment longer than the search window: found window by window.
    with zipfile.ZipFile(out("comment-exact.zip"), "w", compression=zipfile.ZIP_DEFLATED) as z:
        z.write(os.path.join(src, "pkg/A.class"), "pkg/A.class")
        z.comment = bytes(65 + i % 26 for i in range(3000))
    with open(out("comment-exact.zip"), "rb") as f:
        exact = f.read()
    with open(out("comment-longer.zip"), "wb") as f:
        f.write(exact + b"!")
    # A deflated entry whose method field says 12 in both headers.
    with zipfile.ZipFile(out("method12.zip"), "w", compression=zipfile.ZIP_DEFLATED) as z:
        z.write(os.path.join(src, "pkg/sub/B.class"), "B.class")
    with open(out("method12.zip"), "r+b") as f:
        data = bytearray(f.read())
        local = data.find(b"PK\x03\x04")
        central = data.find(b"PK\x01\x02")
        data[local + 8] = 12
        data[central + 10] = 12
        f.seek(0)
        f.write(data)
    for n in ("zip-deflated.zip", "zip-stored.zip", "jar.jar", "python.zip", "comment-exact.zip"):
        manifest(out(n))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
