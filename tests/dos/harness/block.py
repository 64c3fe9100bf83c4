"""The 64-byte "$CN1368$" information block the DOS runs see, and the SeaBIOS
copy that carries it (the same values and planting as the real-firmware
harness, kept here so that the two suites do not depend on each other)."""

import hashlib
import os
import struct

SEABIOS = "/usr/share/seabios/bios-256k.bin"
ROM_AREA = 0xE0000
ROM_AREA_SIZE = 0x20000

# Where DOSBox gets the block: RAM there (no EMS page frame, no UMBs), at an
# odd address, since the tool's search tries every byte offset.
DOSBOX_ADDRESS = 0xE1235


class Block:
    model = "TVX-QEMU-VM"
    phase = "P"
    major = 2
    minor = 7
    revision = "B"
    year, month, day = 2026, 11, 2
    tag = "QEMU"
    min_major = 2
    min_minor = 0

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
    """16-byte aligned places with 64 zero bytes in the ROM area image:
    (physical address, run length)."""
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


def marker(index):
    return (b"TVX-SURVIVES-BOOT-%02d" % index).ljust(64, b"#")


def _rom_offset(bios, address):
    """The last 128 KiB of the image are mapped at E0000h-FFFFFh."""
    return len(bios) - ROM_AREA_SIZE + (address - ROM_AREA)


def _read_seabios():
    with open(SEABIOS, "rb") as f:
        return bytearray(f.read())


def _write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def seabios_with_markers(out_path):
    """A copy with a marker in every blank run; returns the places."""
    bios = _read_seabios()
    places = blank_runs(bios[-ROM_AREA_SIZE:])
    for n, (address, _) in enumerate(places):
        at = _rom_offset(bios, address)
        bios[at:at + 64] = marker(n)
    _write(out_path, bios)
    return places


def seabios_with_block(out_path, address):
    bios = _read_seabios()
    at = _rom_offset(bios, address)
    if bios[at:at + 64] != bytes(64):
        raise RuntimeError("the ROM area at %05Xh is not blank" % address)
    bios[at:at + 64] = Block.bytes()
    _write(out_path, bios)


def seabios_key():
    with open(SEABIOS, "rb") as f:
        return hashlib.sha256(f.read() + Block.bytes()).hexdigest()[:16]
