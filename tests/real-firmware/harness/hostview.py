"""What the host sees of a guest over QEMU's monitor while the guest is
stopped, without the tool: guest memory (pmemsave), the ACPI tables by a
walk of its own from the RSDP, PCI bus 0 by the CF8h/CFCh mechanism and
CMOS through ports 70h/71h (the monitor's port commands)."""

import contextlib
import re
import struct

from . import firmware, tables

PORT_VALUE = re.compile(r"=\s*0x([0-9a-fA-F]+)")


@contextlib.contextmanager
def stopped(qmp):
    qmp.command("stop")
    try:
        yield
    finally:
        qmp.command("cont")


# The monitor's size letters: b 8 bits, h 16, w 32.
def port_in(qmp, port, width="w"):
    out = qmp.hmp("i /%s 0x%x" % (width, port))
    m = PORT_VALUE.search(out or "")
    if not m:
        raise RuntimeError("monitor port read of %Xh gave %r" % (port, out))
    return int(m.group(1), 16)


def port_out(qmp, port, value, width="w"):
    qmp.hmp("o /%s 0x%x 0x%x" % (width, port, value))


def pci_bus0(qmp):
    """{(device, function): 256 bytes of configuration space}; CF8h put back."""
    saved = port_in(qmp, 0xCF8)

    def dword(d, f, reg):
        port_out(qmp, 0xCF8, 0x80000000 | d << 11 | f << 8 | reg)
        return port_in(qmp, 0xCFC)

    found = {}
    try:
        for d in range(32):
            for f in range(8):
                if dword(d, f, 0) == 0xFFFFFFFF:
                    if f == 0:
                        break
                    continue
                found[(d, f)] = b"".join(struct.pack("<I", dword(d, f, r)) for r in range(0, 256, 4))
                if f == 0 and not found[(d, f)][0x0E] & 0x80:
                    break
    finally:
        port_out(qmp, 0xCF8, saved)
    return found


def cmos(qmp):
    """{register: value} of the lower bank, time and status A/C left out
    (they change by themselves or change when read)."""
    saved = port_in(qmp, 0x70, "b")
    values = {}
    try:
        for reg in [0x0B, 0x0D] + list(range(0x0E, 0x80)):
            port_out(qmp, 0x70, reg, "b")
            values[reg] = port_in(qmp, 0x71, "b")
    finally:
        port_out(qmp, 0x70, saved & 0x7F, "b")
    return values


def rom_area(qmp, scratch):
    return qmp.pmemsave(firmware.ROM_AREA, firmware.ROM_AREA_SIZE, scratch)


def find_rsdp(qmp, rom, scratch, ram_top):
    """(address, RSDT address, XSDT address or 0): in the ROM area first,
    else in the top 16 MiB of RAM below ram_top (where OVMF keeps it)."""
    found = tables.find_rsdp(rom)
    if found:
        return found[0], found[1], 0
    base = ram_top - 0x1000000
    ram = qmp.pmemsave(base, 0x1000000, scratch)
    for off in range(0, len(ram) - 36, 16):
        if ram[off:off + 8] == b"RSD PTR " and sum(ram[off:off + 20]) & 0xFF == 0:
            rsdt, = struct.unpack_from("<I", ram, off + 16)
            xsdt = struct.unpack_from("<Q", ram, off + 24)[0] if ram[off + 15] >= 2 else 0
            return base + off, rsdt, xsdt
    return None


def _table(qmp, address, scratch):
    head = qmp.pmemsave(address, 8, scratch)
    length, = struct.unpack_from("<I", head, 4)
    if length < 8 or length > 0x100000:
        return head
    return qmp.pmemsave(address, length, scratch)


def acpi_tables(qmp, rsdp, scratch):
    """{address: table bytes}: the RSDT (and XSDT), what they list, and the
    DSDT and FACS the FACP names."""
    _, rsdt, xsdt = rsdp
    found = {}
    roots = [(rsdt, 4)] + ([(xsdt, 8)] if xsdt else [])
    for address, width in roots:
        root = _table(qmp, address, scratch)
        found[address] = root
        for at in range(36, len(root), width):
            entry = struct.unpack_from("<I" if width == 4 else "<Q", root, at)[0]
            found.setdefault(entry, _table(qmp, entry, scratch))
    for address, table in list(found.items()):
        if table[:4] == b"FACP" and len(table) >= 44:
            facs, dsdt = struct.unpack_from("<II", table, 36)
            for extra in (facs, dsdt):
                if extra:
                    found.setdefault(extra, _table(qmp, extra, scratch))
    return found


def mcfg_windows(acpi):
    """[(first, last)] of the MCFG table's entries among the tables."""
    windows = []
    for table in acpi.values():
        if table[:4] != b"MCFG":
            continue
        for at in range(44, len(table) - 15, 16):
            base, _, start, end = struct.unpack_from("<QHBB", table, at)
            windows.append((base + (start << 20), base + ((end + 1) << 20) - 1))
    return windows


def block_winner(rom):
    """Address of the first "$CN1368$" in the ROM area, in address order,
    whose 64 bytes add up to 0; None without one."""
    at = rom.find(b"$CN1368$")
    while at >= 0:
        if at + 64 <= len(rom) and sum(rom[at:at + 64]) & 0xFF == 0:
            return firmware.ROM_AREA + at
        at = rom.find(b"$CN1368$", at + 1)
    return None
