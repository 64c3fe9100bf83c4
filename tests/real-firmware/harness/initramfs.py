"""The guest's initramfs: busybox, tolvex-linux, the modules and /init,
written as a newc archive by this module (so /dev/console needs no mknod)."""

import os
import subprocess
import stat

from . import kernel

HERE = os.path.dirname(os.path.abspath(__file__))


class _Newc:
    def __init__(self, out):
        self._out = out
        self._ino = 1

    def _entry(self, name, mode, data=b"", rdev=(0, 0), nlink=1):
        namez = name.encode() + b"\0"
        header = "070701" + "".join("%08X" % v for v in (
            self._ino, mode, 0, 0, nlink, 0, len(data), 0, 0, rdev[0], rdev[1], len(namez), 0))
        self._ino += 1
        self._out.write(header.encode() + namez)
        self._pad(110 + len(namez))
        self._out.write(data)
        self._pad(len(data))

    def _pad(self, n):
        self._out.write(b"\0" * ((4 - n % 4) % 4))

    def dir(self, name):
        self._entry(name, stat.S_IFDIR | 0o755, nlink=2)

    def file(self, name, data, mode=0o644):
        self._entry(name, stat.S_IFREG | mode, data)

    def symlink(self, name, target):
        self._entry(name, stat.S_IFLNK | 0o777, target.encode())

    def chardev(self, name, major, minor):
        self._entry(name, stat.S_IFCHR | 0o600, rdev=(major, minor))

    def tree(self, root, prefix):
        """Every folder and file under root, as prefix/..."""
        for path, dirs, files in os.walk(root):
            dirs.sort()
            rel = os.path.relpath(path, root)
            here = prefix if rel == "." else prefix + "/" + rel
            self.dir(here)
            for f in sorted(files):
                with open(os.path.join(path, f), "rb") as src:
                    self.file(here + "/" + f, src.read())

    def trailer(self):
        self._entry("TRAILER!!!", 0)


def build(out_path, busybox, tolvex_linux, modules_dir, version, work, extra=None):
    """extra: {path in the archive: (bytes, mode)}, their folders made as
    needed."""
    staged = os.path.join(work, "modroot")
    if os.path.exists(staged):
        import shutil
        shutil.rmtree(staged)
    kernel.stage_modules(modules_dir, version, staged)
    with open(os.path.join(HERE, "..", "guest", "init"), "rb") as f:
        init = f.read()
    with open(busybox, "rb") as f:
        bb = f.read()
    # The program goes in without its debug information: with it, the
    # initramfs outgrows what the kernel can unpack beside OVMF in the
    # guest's memory.
    stripped = os.path.join(work, "tolvex-linux.stripped")
    subprocess.run(["objcopy", "--strip-debug", tolvex_linux, stripped], check=True)
    with open(stripped, "rb") as f:
        tool = f.read()
    tmp = out_path + ".tmp"
    with open(tmp, "wb") as out:
        a = _Newc(out)
        for d in ("bin", "sbin", "usr", "usr/bin", "usr/sbin", "dev", "proc", "sys", "tmp", "mnt", "mnt/c",
                  "lib"):
            a.dir(d)
        a.chardev("dev/console", 5, 1)
        a.chardev("dev/null", 1, 3)
        a.file("bin/busybox", bb, 0o755)
        a.symlink("bin/sh", "busybox")
        a.file("bin/tolvex-linux", tool, 0o755)
        a.file("init", init, 0o755)
        a.tree(os.path.join(staged, "lib", "modules"), "lib/modules")
        made = {"bin", "sbin", "usr", "usr/bin", "usr/sbin", "dev", "proc", "sys", "tmp", "mnt", "mnt/c", "lib"}
        for name, (data, mode) in sorted((extra or {}).items()):
            parts = name.split("/")[:-1]
            for i in range(1, len(parts) + 1):
                folder = "/".join(parts[:i])
                if folder not in made:
                    a.dir(folder)
                    made.add(folder)
            a.file(name, data, mode)
        a.trailer()
    os.replace(tmp, out_path)
