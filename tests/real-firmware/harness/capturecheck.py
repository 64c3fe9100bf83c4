"""A guest's `tolvex-linux capture` folder against the host's own view of
the stopped guest (hostview): the ROM area, every ACPI table, bus 0's
configuration spaces and CMOS, byte for byte."""

import os
import tomllib

from . import firmware, hostview

RAM_TOP = 256 << 20  # every guest has -m 256


def snapshot(qmp, env, name):
    """The host's view, taken with the guest stopped."""
    with hostview.stopped(qmp):
        rom = hostview.rom_area(qmp, env.path(name + "-host-rom.bin"))
        rsdp = hostview.find_rsdp(qmp, rom, env.path(name + "-host-ram.bin"), RAM_TOP)
        acpi = hostview.acpi_tables(qmp, rsdp, env.path(name + "-host-table.bin")) if rsdp else {}
        pci = hostview.pci_bus0(qmp)
        cmos = hostview.cmos(qmp)
    return {"rom": rom, "rsdp": rsdp, "acpi": acpi, "pci": pci, "cmos": cmos}


def _file(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def _in_rom_area(address, length):
    return firmware.ROM_AREA <= address and address + length <= firmware.ROM_AREA + firmware.ROM_AREA_SIZE


def compare(c, folder, host, mapped):
    """mapped: the tables are [[memory]] images at their addresses (an RSDP
    in the ROM area); else files acpi-SIGNATURE.bin from sysfs."""
    with open(os.path.join(folder, "board.toml"), "rb") as f:
        board = tomllib.load(f)
    c.equal("capture: rom.bin is the host's E0000h-FFFFFh", _file(folder, "rom.bin"), host["rom"])

    acpi = host["acpi"]
    c.check("host: the guest's ACPI tables were found", bool(acpi))
    if mapped:
        images = {m["address"]: _file(folder, m["file"]) for m in board.get("memory", []) if m["file"] != "rom.bin"}
        want = {a: t for a, t in acpi.items() if not _in_rom_area(a, len(t))}
        c.equal("capture: the tables it maps are the host's (addresses)", sorted(images), sorted(want))
        for address in sorted(set(images) & set(want)):
            c.equal("capture: table at %08Xh (%s) byte for byte" % (address, want[address][:4].decode("latin-1")),
                    images[address], want[address])
    else:
        by_signature = {}
        for address in sorted(acpi):
            sig = acpi[address][:4].decode("latin-1")
            if sig not in ("RSDT", "XSDT"):
                by_signature.setdefault(sig, acpi[address])
        for sig, table in sorted(by_signature.items()):
            c.equal("capture: acpi-%s.bin is the host's %s byte for byte" % (sig, sig),
                    _file(folder, "acpi-%s.bin" % sig), table)

    functions = {(f["device"], f["function"]): f for f in board.get("pci", {}).get("function", [])}
    c.equal("capture: PCI bus 0 functions = the host's CF8h scan", sorted(functions), sorted(host["pci"]))
    for key in sorted(set(functions) & set(host["pci"])):
        f, space = functions[key], host["pci"][key]
        got = bytes([f["vendor_id"] & 0xFF, f["vendor_id"] >> 8, f["device_id"] & 0xFF, f["device_id"] >> 8])
        got_class = (f["revision"], f["prog_if"], f["subclass"], f["class"])
        config = bytes(f["config"][0]["bytes"]) if f.get("config") else b""
        c.equal("capture: %02X.%u IDs, class and revision" % key, (got, got_class),
                (space[0:4], tuple(space[8:12])))
        c.equal("capture: %02X.%u configuration bytes 10h-FFh" % key, config, space[0x10:0x100])

    registers = {r["index"]: r["value"] for r in board.get("cmos", {}).get("register", [])}
    c.equal("capture: CMOS registers (not time, A or C) = the host's",
            {k: registers.get(k) for k in host["cmos"]}, host["cmos"])
    return board
