"""The scenarios. Each boots guests, then checks on the host what they
left (console, FAT disk, variables file, QEMU's log and memory) against
values worked out in expect.py and tables.py."""

import json
import os
import re
import shutil
import struct
import time

from . import expect, fatdisk, firmware, ovmfvars, probejson, qemu, tables

PROGRAM = "C:\\TOOLS\\TOLVEX.EXE"
ALT_PROGRAM = "C:\\ALT\\TOLVEX.EXE"
STAGING = "C:\\TOOLS\\DOSROM"
ALT_STAGING = "C:\\ALT\\DOSROM"


class Checks:
    def __init__(self, name):
        self.name = name
        self.failed = 0
        self.passed = 0

    def check(self, what, ok, detail=""):
        if ok:
            self.passed += 1
            print("    ok    " + what, flush=True)
        else:
            self.failed += 1
            print("    FAIL  " + what + (": " + detail if detail else ""), flush=True)
        return ok

    def equal(self, what, got, want):
        return self.check(what, got == want, "got %s, expected %s" % (_short(got), _short(want)))

    def guest(self, r, want_done=True):
        """The guest ran to its end within the timeout, handlers included."""
        self.check("guest finished in %.1f s" % r.seconds, not r.timed_out,
                   "timed out, console in the work folder")
        for e in r.handler_errors:
            self.check("host step during the guest", False, e)
        if want_done:
            self.check("guest reached its last step and powered off",
                       r.done and r.shutdown_reason == "guest-shutdown",
                       "done=%s, shutdown=%s" % (r.done, r.shutdown_reason))


def _short(v):
    if isinstance(v, (bytes, bytearray)):
        return "%d bytes %s%s" % (len(v), bytes(v[:24]).hex(" "), " ..." if len(v) > 24 else "")
    text = repr(v)
    return text if len(text) < 400 else text[:400] + " ..."


def _hex_dump_bytes(text):
    return bytes(int(t, 16) for t in text.split() if re.fullmatch(r"[0-9a-f]{2}", t))


def _package_disk(env, name, programs=(PROGRAM,)):
    disk = env.path(name + ".img")
    fatdisk.make(disk, {p.split(":", 1)[1]: env.package for p in programs})
    return disk


def _read(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def _sim_board(env):
    """A simulated board with the planted block and QEMU's SMI port, whose
    firmware, like SeaBIOS, has no handler for the variable call."""
    b = firmware.Block
    path = env.path("sim-board.toml")
    with open(path, "w") as f:
        f.write('name = "qemu-like"\n[firmware]\nmodel = "%s"\nphase = "%s"\nmajor = %d\nminor = %d\n'
                'revision = "%s"\ndate = "%04d-%02d-%02d"\ntag = "%s"\nmin_major = %d\nmin_minor = %d\n'
                '[acpi]\nsmi_command_port = 0xB2\n[smi]\nhandler = false\n' % (
                    b.model, b.phase, b.major, b.minor, b.revision, b.year, b.month, b.day, b.tag,
                    b.min_major, b.min_minor))
    return path


def _sim_drive(env, name):
    drive = env.path(name)
    shutil.rmtree(drive, ignore_errors=True)
    os.makedirs(os.path.join(drive, "TOOLS"))
    shutil.copyfile(env.package, os.path.join(drive, "TOOLS", "TOLVEX.EXE"))
    return drive


def _block_in_guest(c, r, address):
    status, out = r.step("block")
    c.equal("the guest reads the planted block at %05Xh from physical memory" % address,
            _hex_dump_bytes(out), firmware.Block.bytes())


# --- 1 -------------------------------------------------------------------

def probe_on_seabios(env, c):
    disk = env.path("probe.img")
    fatdisk.make(disk, {})
    host = {}

    def inspect(qmp, result):
        host["rom"] = qmp.pmemsave(firmware.ROM_AREA, firmware.ROM_AREA_SIZE, env.path("probe-rom.bin"))
        rsdp = tables.find_rsdp(host["rom"])
        if rsdp:
            host["rsdp"] = rsdp
            head = qmp.pmemsave(rsdp[1], 36, env.path("probe-rsdt-head.bin"))
            length, = struct.unpack_from("<I", head, 4)
            host["rsdt"] = qmp.pmemsave(rsdp[1], length, env.path("probe-rsdt.bin"))
            for address in tables.rsdt_entries(host["rsdt"]):
                sig = qmp.pmemsave(address, 8, env.path("probe-entry.bin"))
                if sig[0:4] == b"FACP":
                    n, = struct.unpack_from("<I", sig, 4)
                    host["facp_address"] = address
                    host["facp"] = qmp.pmemsave(address, n, env.path("probe-facp.bin"))

    r = qemu.run_guest(env.qemu_pc(disk, "probe"), env.work, "probe", handlers={"tables": inspect})
    c.guest(r)
    _block_in_guest(c, r, env.seabios_block)
    status, out = r.step("probe")
    c.equal("tolvex-linux probe ends with status 0", status, 0)
    print("      " + "\n      ".join(out.strip().split("\n")))
    status, _ = r.step("tables")
    c.equal("the guest saved its FACP and PCI configuration spaces", status, 0)

    facp = fatdisk.read(disk, "out\\facp.bin", env.path("probe-facp-sysfs.bin"))
    c.check("the guest's FACP (sysfs) is a valid FACP", facp is not None and tables.table_ok(facp, b"FACP"))
    c.check("the RSDP lies in E0000h-FFFFFh (host scan of guest memory)", "rsdp" in host)
    c.check("the FACP the RSDT lists is the one the kernel shows", facp is not None and host.get("facp") == facp)
    pci_dir = env.path("probe-pci")
    shutil.rmtree(pci_dir, ignore_errors=True)
    pci = tables.pci_functions(pci_dir) if fatdisk.read_tree(disk, "out\\pci", pci_dir) else {}
    c.check("the guest saved PCI configuration spaces", bool(pci))

    raw = fatdisk.read(disk, "out\\probe.json", env.path("probe.json"))
    try:
        probe = json.loads(raw) if raw else None
    except ValueError as e:
        probe = None
        c.check("probe --json gives JSON", False, str(e))
    if not c.check("probe --json gives a report", probe is not None):
        return
    got = probejson.read(probe)
    b = firmware.Block
    c.equal("probe: model", got.get("model"), b.model)
    c.equal("probe: version", got.get("version"), b.version_text)
    c.equal("probe: date", got.get("date"), b.date_text)
    c.equal("probe: lowest accepted image version", (got.get("min_major"), got.get("min_minor")),
            (b.min_major, b.min_minor))
    if "block_address" in got:
        c.equal("probe: block address", got["block_address"], env.seabios_block)
    if "rsdp" in host:
        c.equal("probe: RSDP address", got.get("rsdp"), host["rsdp"][0])
        c.equal("probe: RSDT address", got.get("rsdt"), host["rsdp"][1])
    if "facp_address" in host:
        c.equal("probe: FACP address", got.get("facp"), host["facp_address"])
    if facp is not None:
        c.equal("probe: SMI command port = the FACP's", got.get("smi_port"), tables.smi_command_port(facp))
    want_pci = {k: v for k, v in pci.items() if k[0] == 0}
    c.equal("probe: PCI functions on bus 0 = sysfs", got.get("pci"), want_pci)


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
    disk = _package_disk(env, "main-road")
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
    r = qemu.run_guest(env.qemu_pc(disk, "run-smi", accel="tcg", extra=["-icount", "shift=auto"]), env.work,
                       "main-road", handlers={"trace-on": trace_on, "trace-off": trace_off})
    c.guest(r)
    _block_in_guest(c, r, env.seabios_block)
    status, out = r.step("run")
    want_lines = expect.main_road_lines(PROGRAM, fail_set=True)
    c.equal("the tool's messages", expect.console_lines(out), want_lines)
    c.equal("the tool ends with status 1 (no handler for EFh)", status, 1)
    env.results["main_road_lines"] = expect.console_lines(out)

    staged = fatdisk.read(disk, "TOOLS\\DOSROM", env.path("main-road-DOSROM"))
    c.check("DOSROM on the FAT disk is the package, byte for byte", staged == env.package_bytes,
            "got %s" % (_short(staged) if staged else "no file"))
    board = _sim_board(env)
    drive = _sim_drive(env, "main-road-sim")
    sim = env.run_sim(board, drive, PROGRAM, [])
    sim_staged = _read(os.path.join(drive, "TOOLS", "DOSROM"))
    c.check("DOSROM is what the simulated run of the same package stages",
            staged is not None and staged == sim_staged)
    c.equal("the simulated run ends the same way", (sim.returncode,
            expect.console_lines(qemu.ANSI.sub(b"", sim.stdout).replace(b"\r", b"").decode("latin-1"))),
            (1, want_lines))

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

def _live_requests(vars_path):
    with open(vars_path, "rb") as f:
        found = ovmfvars.decode(f.read())
    return [v for v in found if v.name == expect.REQUEST_NAME and v.guid == expect.REQUEST_GUID and v.live]


def request_in_uefi_store(env, c):
    disk = _package_disk(env, "uefi", (PROGRAM, ALT_PROGRAM))
    vars_file = env.path("uefi-vars.fd")
    firmware.fresh_ovmf_vars(vars_file)
    first = expect.flash_request(STAGING, env.image_offset)
    second = expect.flash_request(ALT_STAGING, env.image_offset)
    c.equal("the fresh variables file holds no flash request", _live_requests(vars_file), [])

    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "efi-first"), env.work, "uefi-first")
    c.guest(r)
    _block_in_guest(c, r, firmware.OVMF_BLOCK_ADDRESS)
    status, out = r.step("run")
    c.equal("first run: messages", expect.console_lines(out), expect.main_road_lines(PROGRAM))
    c.equal("first run: status 0 with /NR", status, 0)
    staged = fatdisk.read(disk, "TOOLS\\DOSROM", env.path("uefi-DOSROM"))
    c.check("first run: DOSROM on the FAT disk is the package", staged == env.package_bytes)
    live = _live_requests(vars_file)
    c.equal("variables file: one live NoxELUtility record", len(live), 1)
    if live:
        c.equal("variables file: attributes", live[0].attributes, expect.REQUEST_ATTRIBUTES)
        c.equal("variables file: data", live[0].data, first)
        env.results["uefi_request"] = live[0].data

    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "efi-second"), env.work, "uefi-second")
    c.guest(r)
    status, out = r.step("readback")
    c.equal("second boot: efivarfs gives back attributes and data", _hex_dump_bytes(out),
            struct.pack("<I", expect.REQUEST_ATTRIBUTES) + first)
    status, out = r.step("run")
    c.equal("second run: messages", expect.console_lines(out), expect.main_road_lines(ALT_PROGRAM))
    c.equal("second run: status 0", status, 0)
    status, out = r.step("readback2")
    c.equal("second run: efivarfs shows the new request", _hex_dump_bytes(out),
            struct.pack("<I", expect.REQUEST_ATTRIBUTES) + second)
    staged = fatdisk.read(disk, "ALT\\DOSROM", env.path("uefi-ALT-DOSROM"))
    c.check("second run: ALT\\DOSROM on the FAT disk is the package", staged == env.package_bytes)
    live = _live_requests(vars_file)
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


def capture_replayed(env, c):
    disk = env.path("capture.img")
    fatdisk.make(disk, {})
    r = qemu.run_guest(env.qemu_pc(disk, "capture"), env.work, "capture")
    c.guest(r)
    status, out = r.step("capture")
    c.equal("tolvex-linux capture ends with status 0", status, 0)
    folder = env.path("capture")
    shutil.rmtree(folder, ignore_errors=True)
    if not c.check("the capture folder is on the FAT disk", fatdisk.read_tree(disk, "capture", folder)):
        return
    board = os.path.join(folder, "board.toml")
    if not c.check("the capture holds board.toml", os.path.exists(board)):
        return

    # A capture cannot tell whether the firmware answers the variable call
    # (it raises no SMI), and its board file leaves the simulated handler at
    # its default; SeaBIOS has none, so the replay of this guest has none.
    without = os.path.join(folder, "board-without-handler.toml")
    _set_handler(board, without, False)
    drive = _sim_drive(env, "capture-drive")
    sim = env.run_sim(without, drive, PROGRAM, [])
    lines = expect.console_lines(qemu.ANSI.sub(b"", sim.stdout).replace(b"\r", b"").decode("latin-1"))
    want = env.results.get("main_road_lines", expect.main_road_lines(PROGRAM, fail_set=True))
    c.equal("captured board: the output of the guest's run", lines, want)
    c.equal("captured board: status 1", sim.returncode, 1)
    if sim.returncode not in (0, 1):
        print("      " + sim.stderr.decode(errors="replace").strip())
    staged = _read(os.path.join(drive, "TOOLS", "DOSROM"))
    c.check("captured board: DOSROM is the package", staged == env.package_bytes)

    with_handler = os.path.join(folder, "board-with-handler.toml")
    _set_handler(board, with_handler, True)
    drive = _sim_drive(env, "capture-drive-handler")
    nvram = env.path("capture-nvram")
    shutil.rmtree(nvram, ignore_errors=True)
    sim = env.run_sim(with_handler, drive, PROGRAM, ["/NR"], nvram=nvram)
    lines = expect.console_lines(qemu.ANSI.sub(b"", sim.stdout).replace(b"\r", b"").decode("latin-1"))
    c.equal("captured board with the SMI handler on: messages", lines, expect.main_road_lines(PROGRAM))
    c.equal("captured board with the SMI handler on: status 0", sim.returncode, 0)
    if sim.returncode not in (0, 1):
        print("      " + sim.stderr.decode(errors="replace").strip())
    stored = _read(os.path.join(nvram, expect.REQUEST_FILE))
    want_data = env.results.get("uefi_request", expect.flash_request(STAGING, env.image_offset))
    c.equal("captured board: the flash request is the one the UEFI store got",
            stored, struct.pack("<I", expect.REQUEST_ATTRIBUTES) + want_data)


# --- 5 -------------------------------------------------------------------

def restart(env, c):
    disk = _package_disk(env, "restart")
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
    live = _live_requests(vars_file)
    c.check("without /NR: the flash request is in the store after the reset",
            len(live) == 1 and live[0].data == expect.flash_request(STAGING, env.image_offset))

    disk = _package_disk(env, "restart-nr")
    firmware.fresh_ovmf_vars(vars_file)
    r = qemu.run_guest(env.qemu_q35(disk, vars_file, "restart-nr"), env.work, "restart-nr")
    c.guest(r)
    status, out = r.step("run")
    c.equal("with /NR: status 0", status, 0)
    c.equal("with /NR: QEMU ends because the guest powered off", r.shutdown_reason, "guest-shutdown")


# --- 6 -------------------------------------------------------------------

def _stage_uefi(env, c, name):
    """A FAT disk with the package and fresh OVMF variables, staged with
    efivarfs and /NR in a first boot."""
    disk = _package_disk(env, name)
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
    c.equal("variables file after power-off: no live flash request", _live_requests(vars_file), [])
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
    disk = _package_disk(env, "result-seabios")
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
    ("cancel-uefi", "q35 + OVMF: status after the reboot, cancel leaves no request and no DOSROM", cancel_uefi),
    ("result-uefi", "q35 + OVMF: result before and after the harness plays the firmware", result_uefi),
    ("result-seabios", "pc + SeaBIOS: result without a request, then with the staged block in the ROM",
     result_seabios),
]
