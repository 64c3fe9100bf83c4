"""The guests' drive C: a FAT disk image made and read on the host with
mkfs.vfat and mtools."""

import os
import re
import subprocess

ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="0")
# room for two packed tools of about 19 MiB (program with debug information
# and an 8 MiB image) and two staged copies
SIZE_KIB = 131072


def _dos(path):
    return "::/" + path.lstrip("\\/").replace("\\", "/")


def make(image, files, size_kib=SIZE_KIB):
    """files: {DOS path without drive (TOOLS\\TOLVEX.EXE): host file}."""
    if os.path.exists(image):
        os.unlink(image)
    subprocess.run(["mkfs.vfat", "-C", "-n", "TVXDISK", image, str(size_kib)], check=True,
                   stdout=subprocess.DEVNULL)
    made = set()
    for dos_path, host in files.items():
        parts = dos_path.replace("/", "\\").split("\\")[:-1]
        for i in range(1, len(parts) + 1):
            folder = "\\".join(parts[:i])
            if folder and folder not in made:
                subprocess.run(["mmd", "-i", image, _dos(folder)], check=True, env=ENV)
                made.add(folder)
        subprocess.run(["mcopy", "-i", image, host, _dos(dos_path)], check=True, env=ENV)


def read(image, dos_path, dest):
    """Copies one file off the disk; returns its bytes, or None when absent."""
    if os.path.exists(dest):
        os.unlink(dest)
    r = subprocess.run(["mcopy", "-n", "-i", image, _dos(dos_path), dest], env=ENV,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if r.returncode != 0 or not os.path.exists(dest):
        return None
    with open(dest, "rb") as f:
        return f.read()


def read_tree(image, dos_path, dest):
    """Copies a folder off the disk into dest (which must not exist)."""
    r = subprocess.run(["mcopy", "-s", "-n", "-i", image, _dos(dos_path), dest], env=ENV,
                       capture_output=True, text=True)
    return r.returncode == 0 and os.path.isdir(dest)


def names(image, dos_path):
    r = subprocess.run(["mdir", "-b", "-i", image, _dos(dos_path)], env=ENV, capture_output=True, text=True)
    return [os.path.basename(line.rstrip("/")) for line in r.stdout.split()] if r.returncode == 0 else []


def bytes_free(image):
    """The free bytes mtools counts on the disk (the end of mdir's listing)."""
    r = subprocess.run(["mdir", "-i", image, "::/"], env=ENV, capture_output=True, text=True)
    m = re.search(r"([\d ]+) bytes free", r.stdout)
    return int(m.group(1).replace(" ", "")) if m else None
