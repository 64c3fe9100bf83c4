"""The scenarios on the i440FX machine and on q35 with OVMF. Each boots guests, then checks on the host what they
left (console, FAT disk, variables file, QEMU's log and memory) against
values worked out in expect.py and tables.py."""

import json
import os
import re
import shutil
import struct
import time

from . import capturecheck, common, expect, fatdisk, firmware, fleet, hostview, ovmfvars, probejson, qemu, strict, tables
from .common import ALT_PROGRAM, ALT_STAGING, PROGRAM, STAGING, Checks  # noqa: F401 (Checks: for run)

# --- 1 -------------------------------------------------------------------

def probe_on_seabios(env, c):
    disk = env.path("probe.img")
    fatdisk.make(disk, {})
    host = {}

    def inspect(qmp, result):
        host.update(capturecheck.snapshot(qmp, env, "probe"))

    r = qemu.run_guest(env.qemu_pc(disk, "probe"), env.work, "probe", handlers={"tables": inspect})
    c.guest(r)
    common.block_in_guest(c, r, env.seabios_block)
    status, out = r.step("probe")
    c.equal("tolvex-linux probe ends with status 0", status, 0)
    print("      " + "\n      ".join(out.strip().split("\n")))
    status, _ = r.step("tables")
    c.equal("the guest saved its FACP and PCI configuration spaces", status, 0)
    if not c.check("the host took its view of the guest", "rom" in host):
        return

    facp = fatdisk.read(disk, "out\\facp.bin", env.path("probe-facp-sysfs.bin"))
    host_facp = [t for t in host["acpi"].values() if t[:4] == b"FACP"]
    c.check("the FACP the host's walk finds is the one the kernel shows",
            facp is not None and host_facp == [facp])
    c.equal("the block the host finds is the planted one", hostview.block_winner(host["rom"]), env.seabios_block)

    for name, source in (("probe.json", "sysfs"), ("probe-ports.json", "ports")):
        report = common.probe_report(c, disk, env, name)
        if report is None:
            continue
        c.equal(name + ": PCI read through " + source, report.get("pci_source"), source)
        common.check_probe(c, probejson.read(report), host, name)


# --- 2 -------------------------------------------------------------------

SMM_ENTRY = re.compile(r"SMM: enter\n(.*?)(?=\n(?:SMM: |Servicing|check_exception|\s*\d+: v=)|\Z)", re.S)


def _registers(dump):
    """EAX... from QEMU's register dump; a 64-bit dump (RAX=...) gives the
    low halves."""
    regs = {}
    for width, name, value in re.findall(r"\b([ER])(AX|BX|CX|DX|SI|DI|BP|SP|IP)=([0-9a-fA-F]{8,16})\b", dump):
        regs.setdefault("E" + name, int(value, 16) & 0xFFFFFFFF)
    return regs


def main_road_on_seabios(env, c):
    disk = common.package_disk(env, "main-road")
    smi_log = env.path("main-road-int.log")
    if os.path.exists(smi_log):
        os.unlink(smi_log)
    host = {}

    def trace_on(qmp, result):
        qmp.hmp("logfile " + smi_log)
        qmp.hmp("log int")

    def trace_off(qmp, result):
        qmp.hmp("log none")
        with open(smi_log) as f:
            text = f.read()
        host["smm"] = [_registers(m.group(1)) for m in SMM_ENTRY.finditer(text)]
        # The call's block, name and data as guest memory holds them now: the
        # tool has ended and its pages are free, but nothing in this idle
        # guest (a shell waiting on the console) has taken them again.
        for regs in host["smm"][:1]:
            block = qmp.pmemsave(regs["EBX"], 40, env.path("main-road-block.bin"))
            host["block"] = block
            name_at, _, size, data_at, _, _ = struct.unpack_from("<IIIIII", block, 16)
            name_size = 2 * (len(expect.REQUEST_NAME) + 1)
            host["name"] = qmp.pmemsave(name_at, name_size, env.path("main-road-name.bin"))
            host["data"] = qmp.pmemsave(data_at, size, env.path("main-road-data.bin")) if 0 < size < 4096 else b""

    # QEMU raises the SMI of a port write at the end of the current block of
    # translated code, some instructions later, with other register values;
    # instruction counting ends a block right after each port access, so the
    # log shows the registers of the write itself. (The log and instruction
    # counting are TCG's, so this guest never runs under KVM.)
    # Strict /dev/mem (no iomem=relaxed): the SMI path reads the ACPI tables
    # and the ROM area, which the i440FX machine's kernel gives without it.
    r = qemu.run_guest(env.qemu_pc(disk, "run-smi", accel="tcg", extra=["-icount", "shift=auto"], relaxed=False),
                       env.work, "main-road", handlers={"trace-on": trace_on, "trace-off": trace_off})
    c.guest(r)
    common.block_in_guest(c, r, env.seabios_block)
    status, out = r.raw_step("run")
    out = expect.without_progress(out)  # tolvex-linux's own line on the console
    c.equal("the tool's console bytes, CRs included", out, expect.main_road_bytes(PROGRAM, fail_set=True))
    c.equal("the tool ends with status 1 (no handler for EFh)", status, 1)

    staged = fatdisk.read(disk, "TOOLS\\DOSROM", env.path("main-road-DOSROM"))
    c.check("DOSROM on the FAT disk is the package, byte for byte", staged == env.package_bytes,
            "got %s" % (common.short(staged) if staged else "no file"))

    facp = fatdisk.read(disk, "out\\facp.bin", env.path("main-road-facp.bin"))
    port = tables.smi_command_port(facp) if facp else None
    smm = host.get("smm", [])
    c.equal("SMIs raised during the run", len(smm), 1)
    if len(smm) >= 1:
        regs = smm[0]
        c.equal("SMI: AL is the command byte EFh", regs.get("EAX", 0) & 0xFF, 0xEF)
        c.equal("SMI: AH is 03h (set)", (regs.get("EAX", 0) >> 8) & 0xFF, 0x03)
        c.equal("SMI: DX is the FACP's SMI command port", regs.get("EDX", 0) & 0xFFFF, port)
        c.equal("SMI: ESI is the block's status field (EBX + 32)", regs.get("ESI"), regs.get("EBX", 0) + 32)
        block = host.get("block", b"")
        if c.check("the block at EBX is readable", len(block) == 40):
            name_at, attributes, size, data_at, status_word, self_at = struct.unpack_from("<IIIIII", block, 16)
            want_data = expect.flash_request(STAGING, env.image_offset)
            c.equal("block: vendor GUID", block[:16], expect.REQUEST_GUID_BYTES)
            c.equal("block: its own address is EBX", self_at, regs.get("EBX"))
            c.equal("block: attributes", attributes, expect.REQUEST_ATTRIBUTES)
            c.equal("block: data size", size, len(want_data))
            c.equal("block: status still holds the command word (no handler)", status_word, 0x03EF)
            c.equal("block: name at NameAddress", host.get("name"),
                    (expect.REQUEST_NAME + "\0").encode("utf-16-le"))
            c.equal("block: data at DataAddress is the flash request", host.get("data"), want_data)


# --- 3 -------------------------------------------------------------------

def request_in_uefi_store(env, c):
    disk = common.package_disk(env, "uefi", (PROGRAM, ALT_PROGRAM))
    vars_file = env.path("uefi-vars.fd")
    firmware.fresh_ovmf_vars(vars_file)
    first = expect.flash_request(STAGING, env.image_offset)
    second = expect.flash_request(ALT_STAGING, env.image_offset)
    c.equal("the fresh variables file holds no flash request", common.live_requests(vars_file), [])

    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "efi-first"), env.work, "uefi-first")
    c.guest(r)
    common.block_in_guest(c, r, firmware.OVMF_BLOCK_ADDRESS)
    status, out = r.raw_step("run")
    text = out.decode("latin-1").replace("\r", "")
    c.check("first run: the copy's progress on standard error, the console's terminal",
            expect.progress_shown(text, STAGING), text)
    c.equal("first run: console bytes", expect.without_progress(out), expect.main_road_bytes(PROGRAM))
    c.equal("first run: status 0 with /NR", status, 0)
    staged = fatdisk.read(disk, "TOOLS\\DOSROM", env.path("uefi-DOSROM"))
    c.check("first run: DOSROM on the FAT disk is the package", staged == env.package_bytes)
    live = common.live_requests(vars_file)
    c.equal("variables file: one live NoxELUtility record", len(live), 1)
    if live:
        c.equal("variables file: attributes", live[0].attributes, expect.REQUEST_ATTRIBUTES)
        c.equal("variables file: data", live[0].data, first)

    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "efi-second"), env.work, "uefi-second")
    c.guest(r)
    status, out = r.step("readback")
    c.equal("second boot: efivarfs gives back attributes and data", common.hex_dump_bytes(out),
            struct.pack("<I", expect.REQUEST_ATTRIBUTES) + first)
    status, out = r.raw_step("run")
    out = expect.without_progress(out)  # tolvex-linux's own line on the console
    c.equal("second run: console bytes", out, expect.main_road_bytes(ALT_PROGRAM))
    c.equal("second run: status 0", status, 0)
    status, out = r.step("readback2")
    c.equal("second run: efivarfs shows the new request", common.hex_dump_bytes(out),
            struct.pack("<I", expect.REQUEST_ATTRIBUTES) + second)
    staged = fatdisk.read(disk, "ALT\\DOSROM", env.path("uefi-ALT-DOSROM"))
    c.check("second run: ALT\\DOSROM on the FAT disk is the package", staged == env.package_bytes)
    live = common.live_requests(vars_file)
    c.equal("variables file: still one live NoxELUtility record", len(live), 1)
    if live:
        c.equal("variables file: the second request replaced the first", live[0].data, second)


# --- 4 -------------------------------------------------------------------

def _set_handler(board_path, out_path, on):
    """A copy of the board file whose [smi] table says handler = on."""
    with open(board_path) as f:
        text = f.read()
    value = "handler = %s\n" % ("true" if on else "false")
    if re.search(r"^\[smi\]", text, re.M):
        head, rest = re.split(r"^\[smi\][ \t]*\n", text, maxsplit=1, flags=re.M)
        nxt = re.search(r"^\[", rest, re.M)
        section, tail = (rest[:nxt.start()], rest[nxt.start():]) if nxt else (rest, "")
        section = re.sub(r"^handler\s*=.*\n?", "", section, flags=re.M)
        text = head + "[smi]\n" + value + section + tail
    else:
        text += "\n[smi]\n" + value
    with open(out_path, "w") as f:
        f.write(text)


def replay(env, c, board, name, handler):
    """tolvex-pc run of the package on a captured board; what it must give
    follows from the firmware (with or without the handler), not from a
    run of the tool."""
    edited = os.path.join(os.path.dirname(board), "board-%s.toml" % name)
    _set_handler(board, edited, handler)
    drive = common.sim_drive(env, name + "-drive")
    nvram = env.path(name + "-nvram")
    shutil.rmtree(nvram, ignore_errors=True)
    sim = env.run_sim(edited, drive, PROGRAM, ["/NR"], nvram=nvram)
    if sim.returncode not in (0, 1):
        print("      " + sim.stderr.decode(errors="replace").strip())
    label = "replay with the handler %s" % ("on" if handler else "off")
    c.equal(label + ": console bytes", qemu.ANSI.sub(b"", sim.stdout),
            expect.main_road_bytes(PROGRAM, fail_set=not handler))
    c.equal(label + ": status", sim.returncode, 0 if handler else 1)
    c.check(label + ": DOSROM is the package", common.read(os.path.join(drive, "TOOLS", "DOSROM")) == env.package_bytes)
    stored = common.read(os.path.join(nvram, expect.REQUEST_FILE))
    c.equal(label + ": the flash request in the store", stored,
            struct.pack("<I", expect.REQUEST_ATTRIBUTES) + expect.flash_request(STAGING, env.image_offset)
            if handler else None)


def capture_replayed(env, c):
    disk = env.path("capture.img")
    fatdisk.make(disk, {})
    host = {}

    def snapshot(qmp, result):
        host.update(capturecheck.snapshot(qmp, env, "capture"))

    r = qemu.run_guest(env.qemu_pc(disk, "capture", relaxed=False), env.work, "capture",
                       handlers={"snapshot": snapshot})
    c.guest(r)
    status, out = r.step("capture")
    c.equal("tolvex-linux capture ends with status 0 (strict /dev/mem)", status, 0)
    c.equal("capture names on stderr what it could not take", common.not_captured(out), [common.HANDLER_NOTE, common.VARS_NOTE])
    folder = env.path("capture")
    shutil.rmtree(folder, ignore_errors=True)
    if not c.check("the capture folder is on the FAT disk", fatdisk.read_tree(disk, "capture", folder)):
        return
    board = os.path.join(folder, "board.toml")
    if not c.check("the capture holds board.toml", os.path.exists(board)) or \
            not c.check("the host took its view of the guest", "rom" in host):
        return
    capturecheck.compare(c, folder, host, mapped=True)
    # SeaBIOS has no handler for the variable call: the guest's run fails
    # to set the variable, and so must the replay with the handler off.
    replay(env, c, board, "capture-replay", handler=False)
    replay(env, c, board, "capture-replay-handler", handler=True)


# --- 5 -------------------------------------------------------------------

def restart(env, c):
    disk = common.package_disk(env, "restart")
    vars_file = env.path("restart-vars.fd")
    firmware.fresh_ovmf_vars(vars_file)
    state = {"key_at": None, "alive_after_success": False}

    def press_key(qmp, proc, console):
        if state["key_at"] is None and b"Set Varible Successfully" in console:
            # the guest must still be waiting a moment later
            time.sleep(2.0)
            state["alive_after_success"] = proc.poll() is None
            state["key_at"] = len(console)
            proc.stdin.write(b"\r")
            proc.stdin.flush()

    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "restart"), env.work, "restart", on_output=press_key)
    c.guest(r, want_done=False)
    out = r.text()
    c.check("without /NR: the run got as far as the pause", state["key_at"] is not None)
    c.check("without /NR: the guest waits for the key", state["alive_after_success"])
    c.check("without /NR: the tool does not return", "run" not in r.steps and not r.done)
    c.equal("without /NR: QEMU ends because the guest reset", r.shutdown_reason, "guest-reset")
    staged = fatdisk.read(disk, "TOOLS\\DOSROM", env.path("restart-DOSROM"))
    c.check("without /NR: DOSROM is complete on the disk after the reset", staged == env.package_bytes)
    live = common.live_requests(vars_file)
    c.check("without /NR: the flash request is in the store after the reset",
            len(live) == 1 and live[0].data == expect.flash_request(STAGING, env.image_offset))

    disk = common.package_disk(env, "restart-nr")
    firmware.fresh_ovmf_vars(vars_file)
    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "restart-nr"), env.work, "restart-nr")
    c.guest(r)
    status, out = r.step("run")
    c.equal("with /NR: status 0", status, 0)
    c.equal("with /NR: QEMU ends because the guest powered off", r.shutdown_reason, "guest-shutdown")


# --- 6 -------------------------------------------------------------------

def _probe_json(text):
    start, end = text.find("{"), text.rfind("}")
    try:
        return json.loads(text[start:end + 1]) if 0 <= start < end else None
    except ValueError:
        return None


def checks_before_the_run(env, c):
    # Kernel lockdown (OVMF, efivarfs): refused with the lockdown line before
    # anything is touched; nothing on the disk, no request in the store.
    disk = common.package_disk(env, "checks-lockdown")
    free_before = fatdisk.bytes_free(disk)
    vars_file = env.path("checks-lockdown-vars.fd")
    firmware.fresh_ovmf_vars(vars_file)
    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "checks-lockdown", kernel_args=["lockdown=integrity"]),
                       env.work, "checks-lockdown")
    c.guest(r)
    status, out = r.step("lockdown")
    c.check("lockdown: the kernel shows [integrity]", "[integrity]" in out, out.strip())
    status, out = r.step("run")
    lockdown_line = ("tolvex-linux: kernel lockdown is in force (integrity, /sys/kernel/security/lockdown): it "
                     "forbids the I/O ports and /dev/mem the tool uses, with --variables efivarfs too; boot with "
                     "Secure Boot off or a kernel without lockdown to stage the update")
    c.equal("lockdown: run refuses with status 2", status, 2)
    c.equal("lockdown: the one line", [l for l in out.splitlines() if l.strip()], [lockdown_line])
    status, out = r.step("report")
    report = _probe_json(out) or {}
    c.equal("lockdown: --report says refused, with the line and every check",
            (report.get("ended"), report.get("status"), report.get("refusal"),
             [(ch.get("name"), ch.get("passed")) for ch in report.get("checks", [])], report.get("staging_file")),
            ("refused", None, lockdown_line[len("tolvex-linux: "):],
             [("lockdown", False), ("power", True), ("drive C", True), ("variable store", True)], None))
    status, out = r.step("probe")
    c.equal("lockdown: probe refuses with status 2", status, 2)
    c.check("lockdown: probe still lists the checks", "Check lockdown: refuses: kernel lockdown" in out and
            "Check drive C: passes, drive C: (/mnt/c) is on vfat on /dev/vda" in out, out)
    c.equal("lockdown: nothing written on the FAT disk", (sorted(fatdisk.names(disk, "TOOLS")),
            fatdisk.bytes_free(disk)), (["TOLVEX.EXE"], free_before))
    c.equal("lockdown: no flash request in the variable store", common.live_requests(vars_file), [])

    # A FAT disk with less room than the package (SeaBIOS): refused before the copy.
    size_kib = len(env.package_bytes) // 1024 + 2048
    disk = env.path("checks-room.img")
    fatdisk.make(disk, {PROGRAM.split(":", 1)[1]: env.package}, size_kib=size_kib)
    free_before = fatdisk.bytes_free(disk)
    r = qemu.run_guest(env.qemu_pc(disk, "checks-room"), env.work, "checks-room")
    c.guest(r)
    status, out = r.step("run")
    c.equal("small disk: run refuses with status 2", status, 2)
    lines = [l for l in out.splitlines() if l.strip()]
    want = re.compile(r"tolvex-linux: drive C: \(/mnt/c\) has (\d+) bytes free; the staging file C:\\TOOLS\\DOSROM "
                      r"needs (\d+) bytes \((\d+) in (\d+)-byte clusters\): make room on it, or stage on another "
                      r"FAT disk$")
    m = want.match(lines[0]) if len(lines) == 1 else None
    if c.check("small disk: the one line", m is not None, repr(lines)):
        free, needed, size, cluster = (int(g) for g in m.groups())
        c.equal("small disk: the free bytes are the disk's", free, free_before)
        c.equal("small disk: the staging file is the package's size", size, len(env.package_bytes))
        c.equal("small disk: needed in whole clusters", needed, -(-size // cluster) * cluster)
    c.equal("small disk: the disk unchanged", (sorted(fatdisk.names(disk, "TOOLS")), fatdisk.bytes_free(disk)),
            (["TOLVEX.EXE"], free_before))

    # probe --json in the OVMF guest lists the FAT disk with its size and free space.
    disk = common.package_disk(env, "checks-probe")
    free_before = fatdisk.bytes_free(disk)
    firmware.fresh_ovmf_vars(vars_file)
    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "checks-probe"), env.work, "checks-probe")
    c.guest(r)
    status, out = r.step("probe-json")
    c.equal("probe --json: status 0", status, 0)
    report = _probe_json(out) or {}
    fat = [m for m in report.get("fat_file_systems", []) if m.get("mount_point") == "/mnt/c"]
    if c.check("probe --json: the FAT disk is listed", len(fat) == 1, common.short(report.get("fat_file_systems"))):
        m = fat[0]
        c.equal("probe --json: its device", m.get("device"), "/dev/vda")
        c.equal("probe --json: its free space is what mtools counts", m.get("free"), free_before)
        c.check("probe --json: its size lies between its free space and the image's",
                free_before < m.get("size", 0) <= os.path.getsize(disk), str(m.get("size")))
    names = {ch.get("name"): ch.get("passed") for ch in report.get("checks", [])}
    c.equal("probe --json: the checks a run would meet", names,
            {"lockdown": True, "lock": True, "power": True, "drive C": True, "variable store": True})


def _stage_uefi(env, c, name):
    """A FAT disk with the package and fresh OVMF variables, staged with
    efivarfs and /NR in a first boot."""
    disk = common.package_disk(env, name)
    vars_file = env.path(name + "-vars.fd")
    firmware.fresh_ovmf_vars(vars_file)
    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "efi-first"), env.work, name + "-stage")
    c.guest(r)
    status, _ = r.step("run")
    c.equal("staged with efivarfs and /NR: status 0", status, 0)
    return disk, vars_file


def _said(c, what, out, text):
    c.check(what, text in out, "output:\n      " + "\n      ".join(out.strip().split("\n")))


def cancel_uefi(env, c):
    disk, vars_file = _stage_uefi(env, c, "cancel")
    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "efi-status-cancel"), env.work, "cancel")
    c.guest(r)
    status, out = r.step("status")
    c.equal("after the reboot: status exits 0", status, 0)
    _said(c, "status: pending and whole", out, "Status: pending and whole")
    _said(c, "status: the file on the mounted FAT disk", out, "Staging file: /mnt/c/TOOLS/DOSROM")
    status, out = r.step("cancel")
    c.equal("cancel exits 0", status, 0)
    _said(c, "cancel: the request withdrawn", out, "Withdrew the flash request for \\TOOLS\\DOSROM.")
    _said(c, "cancel: the file removed", out, "Removed /mnt/c/TOOLS/DOSROM.")
    status, out = r.step("status2")
    c.equal("status after cancel exits 4 (nothing pending)", status, 4)
    c.equal("variables file after power-off: no live flash request", common.live_requests(vars_file), [])
    c.equal("FAT disk after power-off: no TOOLS\\DOSROM",
            fatdisk.read(disk, "TOOLS\\DOSROM", env.path("cancel-DOSROM")), None)


def result_uefi(env, c):
    disk, vars_file = _stage_uefi(env, c, "result-uefi")
    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "efi-result"), env.work, "result-uefi-before")
    c.guest(r)
    status, out = r.step("result")
    c.equal("OVMF does not act on the request: result exits 4", status, 4)
    _said(c, "result: not applied yet", out, "Result: not applied yet")

    # The harness plays the board maker's firmware between the two boots:
    # the request consumed, the staged image's block published.
    c.equal("the harness marks the request's record deleted",
            ovmfvars.mark_deleted(vars_file, expect.REQUEST_NAME, expect.REQUEST_GUID), 1)
    block_file = env.path("result-uefi-block.bin")
    with open(env.image, "rb") as f, open(block_file, "wb") as out_file:
        out_file.write(firmware.image_block(f.read()))
    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "efi-result", block_file=block_file), env.work,
                       "result-uefi-after")
    c.guest(r)
    status, out = r.step("result")
    c.equal("after the firmware's update: result exits 0", status, 0)
    _said(c, "result: updated", out, "Result: updated: the firmware now runs P2.10 (2026/12/01)")


def result_seabios(env, c):
    disk = common.package_disk(env, "result-seabios")
    r = qemu.run_guest(env.qemu_pc(disk, "smi-stage-result"), env.work, "result-seabios-before")
    c.guest(r)
    status, out = r.step("run")
    c.equal("no request can be set on SeaBIOS: the run exits 1", status, 1)
    status, out = r.step("result")
    c.equal("result exits 1", status, 1)
    _said(c, "result: not applied", out, "Result: not applied: the request is gone and the firmware still runs "
          "P2.07B (2026/11/02), not the staged P2.10 (2026/12/01)")

    bios = env.path("result-seabios-bios.bin")
    with open(env.image, "rb") as f:
        firmware.seabios_with_block(bios, env.seabios_block, firmware.image_block(f.read()))
    r = qemu.run_guest(env.qemu_pc(disk, "smi-result", bios=bios), env.work, "result-seabios-after")
    c.guest(r)
    status, out = r.step("result")
    c.equal("with the staged image's block in the SeaBIOS copy: result exits 0", status, 0)
    _said(c, "result: updated", out, "Result: updated: the firmware now runs P2.10 (2026/12/01)")


ALL = [
    ("probe-seabios", "pc + SeaBIOS: probe sees the planted block, RSDP, FACP port, PCI", probe_on_seabios),
    ("main-road-seabios", "pc + SeaBIOS: staging on FAT, one SMI with the call's registers", main_road_on_seabios),
    ("request-uefi", "q35 + OVMF: the flash request in the UEFI variable store", request_in_uefi_store),
    ("capture-replay", "capture in the guest, replayed on the simulated PC", capture_replayed),
    ("restart", "restart resets the guest; /NR powers it off", restart),
    ("checks", "the checks before a run: lockdown, a too small FAT disk, probe --json's FAT list", checks_before_the_run),
    ("cancel-uefi", "q35 + OVMF: status after the reboot, cancel leaves no request and no DOSROM", cancel_uefi),
    ("result-uefi", "q35 + OVMF: result before and after the harness plays the firmware", result_uefi),
    ("result-seabios", "pc + SeaBIOS: result without a request, then with the staged block in the ROM",
     result_seabios),
] + strict.ALL + fleet.ALL
