"""ACPI facts read on the host from guest memory, without the tool: the
RSDP in E0000h-FFFFFh, the RSDT it points to, the FACP's SMI command port."""

import struct

from .block import ROM_AREA


def find_rsdp(rom_area):
    """(address, RSDT address) of the first "RSD PTR " at a 16-byte boundary
    whose first 20 bytes add up to 0, else None."""
    for off in range(0, len(rom_area) - 20, 16):
        if rom_area[off:off + 8] == b"RSD PTR " and sum(rom_area[off:off + 20]) & 0xFF == 0:
            rsdt, = struct.unpack_from("<I", rom_area, off + 16)
            return ROM_AREA + off, rsdt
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


def facp_from_guest(qmp, scratch):
    """The FACP the guest's RSDT lists, read through QMP; None when absent."""
    rsdp = find_rsdp(qmp.pmemsave(ROM_AREA, 0x20000, scratch))
    if not rsdp:
        return None
    head = qmp.pmemsave(rsdp[1], 36, scratch)
    length, = struct.unpack_from("<I", head, 4)
    rsdt = qmp.pmemsave(rsdp[1], length, scratch)
    if not table_ok(rsdt, b"RSDT"):
        return None
    for address in rsdt_entries(rsdt):
        head = qmp.pmemsave(address, 8, scratch)
        if head[0:4] == b"FACP":
            n, = struct.unpack_from("<I", head, 4)
            facp = qmp.pmemsave(address, n, scratch)
            return facp if table_ok(facp, b"FACP") else None
    return None
