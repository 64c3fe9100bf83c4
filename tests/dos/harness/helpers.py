"""The test's own small DOS programs, assembled at test time with clang for
16-bit real mode (-march=i486: DOSBox runs no cmov) and linked as .COM files
(flat binaries loaded at offset 100h)."""

import os
import subprocess

SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "helpers")


def _build(source, out, folder, defines=()):
    obj = out + ".o"
    subprocess.run(["clang", "-m16", "-march=i486", "-ffreestanding", "-c", source, "-o", obj] +
                   ["-D%s=%s" % d for d in defines], check=True, cwd=folder)
    subprocess.run(["ld.lld", "--oformat", "binary", "-Ttext", "0x100", "-e", "_start", obj, "-o", out],
                   check=True, cwd=folder)
    os.unlink(obj)
    return out


def plant(folder, block, address):
    """PLANT.COM: writes BLOCK at the physical ADDRESS below 1 MiB and ends
    with status 0 only when the memory there kept it."""
    with open(os.path.join(folder, "block.bin"), "wb") as f:
        f.write(block)
    segment = (address >> 4) & 0xF000
    return _build(os.path.join(SOURCES, "plant.S"), os.path.join(folder, "PLANT.COM"), folder,
                  [("BLOCK_SEGMENT", "0x%X" % segment), ("BLOCK_OFFSET", "0x%X" % (address - segment * 16))])


def qexit(folder):
    """QEXIT.COM: ends the QEMU guest through isa-debug-exit."""
    return _build(os.path.join(SOURCES, "qexit.S"), os.path.join(folder, "QEXIT.COM"), folder)

