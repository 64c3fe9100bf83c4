"""The firmwares the guests boot, with the 64-byte "$CN1368$" information
block that a board maker's firmware carries and these do not."""

import hashlib
import os
import shutil
import struct

SEABIOS = "/usr/share/seabios/bios-256k.bin"
OVMF_CODE = "/usr/share/OVMF/OVMF_CODE_4M.fd"
OVMF_VARS = "/usr/share/OVMF/OVMF_VARS_4M.fd"
# Where the OVMF guests get the block: a generic loader writes it into RAM.
OVMF_BLOCK_ADDRESS = 0xE0100

ROM_AREA = 0xE0000
ROM_AREA_SIZE = 0x20000


class Block:
    """The values planted in every guest, and the texts they must give."""
    model = "TVX-QEMU-VM"
    phase = "P"
    major = 2
    minor = 7
    revision = "B"
    year, month, day = 2026, 11, 2
    tag = "QEMU"
    min_major = 2
    min_minor = 0

    version_text = "P2.07B"
    date_text = "2026/11/02"

    @classmethod
    def bytes(cls):
        b = bytearray(64)
        b[0:8] = b"$CN1368$"
        b[8] = 2
        b[9] = 64
        b[10:10 + len(cls.model)] = cls.model.encode()
        b[42] = ord(cls.phase)
        b[43] = cls.major
        b[44] = cls.minor
        b[45] = ord(cls.revision)
        struct.pack_into("<HBB", b, 46, cls.year, cls.month, cls.day)
        b[50:50 + len(cls.tag)] = cls.tag.encode()
        b[55] = cls.min_major
        b[56] = cls.min_minor
        b[63] = (-sum(b[:63])) & 0xFF
        return bytes(b)


def blank_runs(rom_area):
    """16-byte aligned places with 64 zero bytes in the ROM area image,
    one per run of zeros: (physical address, run length)."""
    places = []
    i = 0
    while i < len(rom_area):
        if rom_area[i] != 0:
            i += 1
            continue
        j = i
        while j < len(rom_area) and rom_area[j] == 0:
            j += 1
        start = (i + 15) & ~15
        if j - start >= 64:
            places.append((ROM_AREA + start, j - i))
        i = j
    return places


def _rom_offset(bios, address):
    """File offset of a physical address in E0000h-FFFFFh: the last 128 KiB
    of the image are mapped there."""
    return len(bios) - ROM_AREA_SIZE + (address - ROM_AREA)


def marker(index):
    return (b"TVX-SURVIVES-BOOT-%02d" % index).ljust(64, b"#")


def seabios_with_markers(out_path):
    """A copy with a marker in every blank run; returns the places."""
    with open(SEABIOS, "rb") as f:
        bios = bytearray(f.read())
    places = blank_runs(bios[-ROM_AREA_SIZE:])
    for n, (address, _) in enumerate(places):
        at = _rom_offset(bios, address)
        bios[at:at + 64] = marker(n)
    with open(out_path, "wb") as f:
        f.write(bios)
    return places


def seabios_with_block(out_path, address, block=None):
    """A copy with `block` (default: the planted one) at the address."""
    with open(SEABIOS, "rb") as f:
        bios = bytearray(f.read())
    at = _rom_offset(bios, address)
    if bios[at:at + 64] != bytes(64):
        raise RuntimeError("the ROM area at %05Xh is not blank" % address)
    bios[at:at + 64] = block or Block.bytes()
    tmp = out_path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(bios)
    os.replace(tmp, out_path)


def image_block(image):
    """The first valid "$CN1368$" block of an image: what a board that
    flashed it would publish."""
    at = image.find(b"$CN1368$")
    while at >= 0:
        if at + 64 <= len(image) and sum(image[at:at + 64]) & 0xFF == 0:
            return bytes(image[at:at + 64])
        at = image.find(b"$CN1368$", at + 1)
    raise ValueError("no valid block in the image")


def seabios_key():
    with open(SEABIOS, "rb") as f:
        return hashlib.sha256(f.read() + Block.bytes()).hexdigest()[:16]


def write_block(path):
    with open(path, "wb") as f:
        f.write(Block.bytes())


def fresh_ovmf_vars(path):
    shutil.copyfile(OVMF_VARS, path)
