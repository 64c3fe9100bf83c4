"""ACPI facts read on the host from guest memory, without the tool: the
real-firmware harness's readers of the RSDP, the RSDT and the FACP, and the
FACP of a running guest read through QMP."""

import struct

from .block import ROM_AREA
from .realfirmware import module

_tables = module("tables")
find_rsdp = _tables.find_rsdp
table_ok = _tables.table_ok
rsdt_entries = _tables.rsdt_entries
smi_command_port = _tables.smi_command_port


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
