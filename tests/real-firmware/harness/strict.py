"""Guests on a strict /dev/mem (no iomem=relaxed): q35 on SeaBIOS and on
OVMF. Each guest probes, runs and captures; the host checks every result
against its own view of the stopped guest (hostview), never against
another run of the tool."""

import shutil
import struct

from . import capturecheck, common, expect, fatdisk, firmware, hostview, probejson, qemu

PROGRAM = common.PROGRAM
STAGING = common.STAGING

ACPI_NOTE = ("tolvex-linux: not captured: ACPI tables in memory: no RSDP in E0000h-FFFFFh (UEFI gives it elsewhere); "
             "the tables are copied from /sys/firmware/acpi/tables as files the board does not map")
PORT_NOTE = ("tolvex-linux: not captured: SMI command port: no FACP found through an RSDP in E0000h-FFFFFh (the copy "
             "keeps the simulated PC's default port)")


def _with_model(block, model, checksum_ok=True):
    b = bytearray(block)
    b[10:42] = model.encode().ljust(32, b"\0")
    b[63] = 0
    b[63] = (-sum(b[:63])) & 0xFF
    if not checksum_ok:
        b[63] = (b[63] + 1) & 0xFF
    return bytes(b)


def _probe_and_capture(env, c, r, disk, host, name, mapped, notes):
    status, out = r.step("probe")
    c.equal("probe ends with status 0 (strict /dev/mem)", status, 0)
    print("      " + "\n      ".join(out.strip().split("\n")))
    report = common.probe_report(c, disk, env, "probe.json")
    if report is not None and host:
        common.check_probe(c, probejson.read(report), host)
    status, out = r.step("capture")
    c.equal("capture ends with status 0 (strict /dev/mem)", status, 0)
    c.equal("capture names on stderr what it could not take", common.not_captured(out), notes)
    folder = env.path(name + "-capture")
    shutil.rmtree(folder, ignore_errors=True)
    if c.check("the capture folder is on the FAT disk", fatdisk.read_tree(disk, "capture", folder)) and host:
        capturecheck.compare(c, folder, host, mapped=mapped)


def q35_seabios(env, c):
    disk = common.package_disk(env, "q35-seabios")
    host = {}

    def snapshot(qmp, result):
        host.update(capturecheck.snapshot(qmp, env, "q35-seabios"))

    r = qemu.run_guest(env.qemu_pc(disk, "legacy-all", machine="q35", relaxed=False), env.work, "q35-seabios",
                       handlers={"snapshot": snapshot})
    c.guest(r)
    common.block_in_guest(c, r, env.seabios_block)
    c.check("the host took its view of the guest", "rom" in host)
    c.check("host: the guest's MCFG names a configuration window", bool(hostview.mcfg_windows(host.get("acpi", {}))))
    status, out = r.raw_step("run")
    out = expect.without_progress(out)  # tolvex-linux's own line on the console
    c.equal("run: console bytes, CRs included", out, expect.main_road_bytes(PROGRAM, fail_set=True))
    c.equal("run: status 1 (SeaBIOS has no handler for the call)", status, 1)
    staged = fatdisk.read(disk, "TOOLS\\DOSROM", env.path("q35-seabios-DOSROM"))
    c.check("run: DOSROM on the FAT disk is the package", staged == env.package_bytes)
    _probe_and_capture(env, c, r, disk, host, "q35-seabios", True, [common.HANDLER_NOTE, common.VARS_NOTE])


def q35_ovmf_strict(env, c):
    disk = common.package_disk(env, "q35-ovmf")
    vars_file = env.path("q35-ovmf-vars.fd")
    firmware.fresh_ovmf_vars(vars_file)
    good = firmware.Block.bytes()
    # A bad checksum first, the good block at an odd address, a later valid
    # block of another model: the search takes the first valid one.
    blocks = [(0xE0101, _with_model(good, firmware.Block.model, checksum_ok=False)), (0xE8003, good),
              (0xF4000, _with_model(good, "TVX-QEMU-LATE"))]
    host = {}

    def snapshot(qmp, result):
        host.update(capturecheck.snapshot(qmp, env, "q35-ovmf"))

    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "efi-all", relaxed=False, blocks=blocks), env.work,
                       "q35-ovmf", handlers={"snapshot": snapshot})
    c.guest(r)
    if not c.check("the host took its view of the guest", "rom" in host):
        return
    rom = host["rom"]
    for address, data in blocks:
        at = address - firmware.ROM_AREA
        c.equal("host: the block planted at %05Xh is in guest memory" % address, rom[at:at + 64], data)
    c.equal("host: the search rule picks the good block at E8003h", hostview.block_winner(rom), 0xE8003)
    status, out = r.raw_step("run")
    out = expect.without_progress(out)  # tolvex-linux's own line on the console
    c.equal("run: console bytes, CRs included", out, expect.main_road_bytes(PROGRAM))
    c.equal("run: status 0 with /NR (efivarfs, strict /dev/mem)", status, 0)
    staged = fatdisk.read(disk, "TOOLS\\DOSROM", env.path("q35-ovmf-DOSROM"))
    c.check("run: DOSROM on the FAT disk is the package", staged == env.package_bytes)
    want = expect.flash_request(STAGING, env.image_offset)
    status, out = r.step("readback")
    c.equal("efivarfs gives back attributes and data", common.hex_dump_bytes(out),
            struct.pack("<I", expect.REQUEST_ATTRIBUTES) + want)
    live = common.live_requests(vars_file)
    c.equal("variables file: one live request with the expected data", [v.data for v in live], [want])
    _probe_and_capture(env, c, r, disk, host, "q35-ovmf", False, [ACPI_NOTE, PORT_NOTE])


def blocks_upper_half(env, c):
    """Bad blocks in both halves, the one valid block high in the upper."""
    disk = env.path("blocks-upper.img")
    fatdisk.make(disk, {})
    vars_file = env.path("blocks-upper-vars.fd")
    firmware.fresh_ovmf_vars(vars_file)
    good = firmware.Block.bytes()
    bad = _with_model(good, firmware.Block.model, checksum_ok=False)
    blocks = [(0xE4000, bad), (0xF2001, bad), (0xFC005, good)]
    host = {}

    def snapshot(qmp, result):
        host.update(capturecheck.snapshot(qmp, env, "blocks-upper"))

    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "probe-only", relaxed=False, blocks=blocks), env.work,
                       "blocks-upper", handlers={"snapshot": snapshot})
    c.guest(r)
    if not c.check("the host took its view of the guest", "rom" in host):
        return
    for address, data in blocks:
        at = address - firmware.ROM_AREA
        c.equal("host: the block planted at %05Xh is in guest memory" % address, host["rom"][at:at + 64], data)
    c.equal("host: the search rule picks the block at FC005h", hostview.block_winner(host["rom"]), 0xFC005)
    status, out = r.step("probe")
    c.equal("probe ends with status 0", status, 0)
    report = common.probe_report(c, disk, env, "probe.json")
    if report is not None:
        common.check_probe(c, probejson.read(report), host)


ALL = [
    ("q35-seabios", "q35 + SeaBIOS, strict /dev/mem: probe, run and capture against the host's view", q35_seabios),
    ("q35-ovmf-strict", "q35 + OVMF, strict /dev/mem: three blocks, efivarfs run, capture against the host's view",
     q35_ovmf_strict),
    ("blocks-upper", "q35 + OVMF, strict: bad blocks in both halves, the valid one high in the upper",
     blocks_upper_half),
]
