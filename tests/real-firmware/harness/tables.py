"""ACPI and PCI facts read on the host from what the guest's kernel or QEMU
hand over, without the tool: the ROM area, the RSDT, the FACP, sysfs
configuration spaces."""

import os
import struct

from . import firmware


def find_rsdp(rom_area):
    """(address, RSDT address) of the first "RSD PTR " at a 16-byte boundary
    of E0000h-FFFFFh whose first 20 bytes add up to 0, else None."""
    for off in range(0, len(rom_area) - 20, 16):
        if rom_area[off:off + 8] == b"RSD PTR " and sum(rom_area[off:off + 20]) & 0xFF == 0:
            rsdt, = struct.unpack_from("<I", rom_area, off + 16)
            return firmware.ROM_AREA + off, rsdt
    return None


def table_ok(table, signature):
    if len(table) < 36 or table[0:4] != signature:
        return False
    length, = struct.unpack_from("<I", table, 4)
    return length == len(table) and sum(table) & 0xFF == 0


def rsdt_entries(rsdt):
    length, = struct.unpack_from("<I", rsdt, 4)
    return [struct.unpack_from("<I", rsdt, at)[0] for at in range(36, length, 4)]


def smi_command_port(facp):
    port, = struct.unpack_from("<I", facp, 48)
    return port


def pci_functions(folder):
    """{(bus, device, function): (vendor, device id, class code)} from the
    saved sysfs configuration spaces, named like 0000-00-01.0."""
    found = {}
    for name in sorted(os.listdir(folder)):
        domain, bus, rest = name.split("-")
        dev, fn = rest.split(".")
        with open(os.path.join(folder, name), "rb") as f:
            cfg = f.read(64)
        vendor, device = struct.unpack_from("<HH", cfg, 0)
        class_code = cfg[0x0B] << 16 | cfg[0x0A] << 8 | cfg[0x09]
        found[(int(bus, 16), int(dev, 16), int(fn, 16))] = (vendor, device, class_code)
    return found
