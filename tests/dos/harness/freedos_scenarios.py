"""The FreeDOS scenarios: the program on SeaBIOS (i440FX, Q35) under a real DOS
kernel, with the package on a partitioned FAT16 drive C:. SeaBIOS has ACPI
tables but no handler for the variable call, so the main road ends with
"Set Varible Fail !!" and status 1 after exactly one SMI, whose registers
QEMU's interrupt log shows."""

import os
import re
import struct

from . import batch, block, expect, freedos, tables

PROGRAM = "C:\\TOOLS\\TOLVEX.EXE"
ALT_PROGRAM = "C:\\ALT\\TOLVEX.EXE"
STAGING = "C:\\TOOLS\\DOSROM"
ALT_STAGING = "C:\\ALT\\DOSROM"

SMM_ENTRY = re.compile(r"SMM: enter\n(.*?)(?=\n(?:SMM: |Servicing|check_exception|\s*\d+: v=)|\Z)", re.S)


def _registers(dump):
    """EAX... from QEMU's register dump (low halves of a 64-bit dump), and
    "code": the linear address of the code that raised the SMI."""
    regs = {}
    for _, name, value in re.findall(r"\b([ER])(AX|BX|CX|DX|SI|DI|BP|SP|IP)=([0-9a-fA-F]{8,16})\b", dump):
        regs.setdefault("E" + name, int(value, 16) & 0xFFFFFFFF)
    cs = re.search(r"^CS =[0-9a-fA-F]{4} ([0-9a-fA-F]{8,16})", dump, re.M)
    regs["code"] = (int(cs.group(1), 16) + regs.get("EIP", 0)) & 0xFFFFFFFF if cs else None
    return regs


def _from_firmware(regs):
    """SeaBIOS raises SMIs of its own (on Q35 for each disk access through
    AHCI), from its code in E0000h-FFFFFh."""
    return regs["code"] is not None and block.ROM_AREA <= regs["code"] < 0x100000


def _run_lines(command, out, label):
    """Batch lines: COMMAND with its output in OUT, its ERRORLEVEL in OUT's .ST."""
    return [command + " > " + out] + batch.errorlevel_lines(out.rsplit(".", 1)[0] + ".ST", label)


def _status(disk, env, dos_path):
    raw = freedos.read_file(disk, dos_path, env.path("status.txt"))
    return batch.read_status(env.path("status.txt")) if raw is not None else None


def _guest_ran(c, g):
    c.check("guest ran to QEXIT.COM in %.1f s" % g.seconds, g.ended_by_guest(),
            "timed out" if g.timed_out else "QEMU ended with %s, console in the work folder" % g.exit_code)
    for e in g.errors:
        c.check("host step during the guest", False, e)


def _skip_without_image(env, c):
    if not env.has_freedos():
        c.skip("no FreeDOS floppy at %s (set TOLVEX_FREEDOS_IMAGE)" % env.freedos_image)
        return True
    env.prepare_seabios()
    return False


def main_road(env, c, kind):
    if _skip_without_image(env, c):
        return
    runs = {}

    def trace_on(tag):
        def step(qmp):
            runs.setdefault("rom", qmp.pmemsave(env.seabios_block, 64, env.path("scratch.bin")))
            log = env.path("smi-%s-%s.log" % (kind, tag))
            if os.path.exists(log):
                os.unlink(log)
            qmp.hmp("logfile " + log)
            qmp.hmp("log int")
        return step

    def trace_off(tag):
        def step(qmp):
            qmp.hmp("log none")
            with open(env.path("smi-%s-%s.log" % (kind, tag))) as f:
                text = f.read()
            every = [_registers(m.group(1)) for m in SMM_ENTRY.finditer(text)]
            seen = {"smm": [r for r in every if not _from_firmware(r)], "firmware_smis": len(every)}
            facp = tables.facp_from_guest(qmp, env.path("scratch.bin"))
            seen["port"] = tables.smi_command_port(facp) if facp else None
            # The tool has ended and DOS took its memory back, but nothing
            # that ran since (the batch file's ERRORLEVEL lines) needs that
            # much of it: the call's block, name and data are still there.
            for regs in seen["smm"][:1]:
                blk = qmp.pmemsave(regs["EBX"], 40, env.path("block-%s.bin" % tag))
                seen["block"] = blk
                name_at, _, size, data_at, _, _ = struct.unpack_from("<IIIIII", blk, 16)
                seen["name"] = qmp.pmemsave(name_at, 2 * (len(expect.REQUEST_NAME) + 1), env.path("scratch.bin"))
                seen["data"] = qmp.pmemsave(data_at, size, env.path("scratch.bin")) if 0 < size < 4096 else b""
            runs[tag] = seen
        return step

    lines = ["@ECHO OFF",
             "ECHO @@tvx wait on-main", "PAUSE"] + _run_lines(PROGRAM, "C:\\OUT\\MAIN.TXT", "M") + [
             "ECHO @@tvx wait off-main", "PAUSE",
             "ECHO @@tvx wait on-nrx", "PAUSE"] + _run_lines(ALT_PROGRAM + " /NR /X", "C:\\OUT\\NRX.TXT", "N") + [
             "ECHO @@tvx wait off-nrx", "PAUSE",
             # started by its name from its folder: argument 0 is still the full path
             "C:", "CD \\ALT", "ECHO @@tvx console-begin", "TOLVEX /NR /X", "ECHO @@tvx console-end",
             "A:\\QEXIT.COM"]
    disk = freedos.hard_disk(env.path("main-road-%s.img" % kind), {"TOOLS\\TOLVEX.EXE": env.package,
                                                                  "ALT\\TOLVEX.EXE": env.package},
                             folders=["OUT"], batch=lines)
    floppy = freedos.boot_floppy(env.freedos_image, env.path("main-road-%s-floppy.img" % kind), freedos.RUN_FROM_C,
                                 [env.qexit])
    handlers = {"on-main": trace_on("main"), "off-main": trace_off("main"),
                "on-nrx": trace_on("nrx"), "off-nrx": trace_off("nrx")}
    # Instruction counting ends a translated block right after each port
    # access, so the SMI of the port write is raised with that write's
    # registers; the interrupt log is TCG's.
    g = freedos.run(freedos.machine(env.seabios, floppy, disk, kind, extra=["-icount", "shift=auto"]),
                    env.work, "main-road-" + kind, handlers)
    _guest_ran(c, g)
    c.equal("the guest's ROM area holds the planted block at %05Xh" % env.seabios_block, runs.get("rom"),
            block.Block.bytes())

    for tag, program, switches, staging, flags, want in (
            ("main", PROGRAM, "", STAGING, 0, expect.main_road(PROGRAM)),
            ("nrx", ALT_PROGRAM, "/NR /X", ALT_STAGING, expect.FLAG_X, expect.main_road(ALT_PROGRAM, checked=False))):
        label = program + (" " + switches if switches else "")
        out = freedos.read_file(disk, "OUT\\%s.TXT" % tag.upper(), env.path("out-%s.txt" % tag))
        c.equal("%s: messages (redirected output read off the disk)" % label, out, want)
        c.equal("%s: ERRORLEVEL 1 (SeaBIOS has no handler for EFh)" % label,
                _status(disk, env, "OUT\\%s.ST" % tag.upper()), 1)
        staged = freedos.read_file(disk, staging.split(":", 1)[1], env.path("staged-%s" % tag))
        c.check("%s: %s is the package byte for byte" % (label, staging), staged == env.package_bytes,
                "got %s" % (len(staged) if staged is not None else "no file"))
        seen = runs.get(tag, {})
        smm = seen.get("smm", [])
        c.equal("%s: SMIs raised during the run by code outside the firmware (%d by SeaBIOS itself)"
                % (label, seen.get("firmware_smis", 0) - len(smm)), len(smm), 1)
        if not smm:
            continue
        regs = smm[0]
        c.equal("%s: SMI: AL is the command byte EFh" % label, regs.get("EAX", 0) & 0xFF, 0xEF)
        c.equal("%s: SMI: AH is 03h (set)" % label, (regs.get("EAX", 0) >> 8) & 0xFF, 0x03)
        c.equal("%s: SMI: DX is the FACP's SMI command port" % label, regs.get("EDX", 0) & 0xFFFF, seen.get("port"))
        c.equal("%s: SMI: ESI is EBX + 32" % label, regs.get("ESI"), regs.get("EBX", 0) + 32)
        c.check("%s: SMI: the block lies in conventional memory" % label, regs.get("EBX", 1 << 20) + 40 <= 0xA0000,
                "EBX=%08Xh" % regs.get("EBX", 0))
        blk = seen.get("block", b"")
        if not c.check("%s: the block at EBX is readable" % label, len(blk) == 40):
            continue
        name_at, attributes, size, data_at, status_word, self_at = struct.unpack_from("<IIIIII", blk, 16)
        want_data = expect.flash_request(staging, env.image_offset, flags)
        c.equal("%s: block: vendor GUID" % label, blk[:16], expect.REQUEST_GUID_BYTES)
        c.equal("%s: block: its own address is EBX" % label, self_at, regs.get("EBX"))
        c.equal("%s: block: attributes" % label, attributes, expect.REQUEST_ATTRIBUTES)
        c.equal("%s: block: data size" % label, size, len(want_data))
        c.equal("%s: block: status still holds the command word (no handler)" % label, status_word, 0x03EF)
        c.equal("%s: block: name at NameAddress" % label, seen.get("name"),
                (expect.REQUEST_NAME + "\0").encode("utf-16-le"))
        c.equal("%s: block: data at DataAddress is the flash request" % label, seen.get("data"), want_data)

    c.equal("TOLVEX /NR /X in C:\\ALT, on the COM1 console (no display adapter): the same bytes",
            _between_markers(g.console), expect.main_road(ALT_PROGRAM, checked=False))


def without_block(env, c):
    if _skip_without_image(env, c):
        return
    lines = (["@ECHO OFF"] + _run_lines(PROGRAM + " /?", "C:\\OUT\\USAGE.TXT", "U") +
             _run_lines(PROGRAM + " /NR", "C:\\OUT\\NOBLOCK.TXT", "B") +
             ["ECHO @@tvx console-begin", PROGRAM + " /NR", "ECHO @@tvx console-end",
              "ECHO @@tvx wait screen", "PAUSE", "A:\\QEXIT.COM"])
    disk = freedos.hard_disk(env.path("no-block.img"), {"TOOLS\\TOLVEX.EXE": env.package}, folders=["OUT"],
                             batch=lines)
    floppy = freedos.boot_floppy(env.freedos_image, env.path("no-block-floppy.img"), freedos.RUN_FROM_C,
                                 [env.qexit])
    # Unmodified SeaBIOS, and a display adapter: port 3DAh answers, so the
    # console stream text reaches the redirected file through the screen's
    # stream buffer.
    seen = {}

    def screen(qmp):
        seen["screen"] = qmp.pmemsave(0xB8000, 80 * 25 * 2, env.path("no-block-screen.bin"))

    g = freedos.run(freedos.machine(block.SEABIOS, floppy, disk, extra=["-device", "VGA"]), env.work,
                    "no-block", {"screen": screen})
    _guest_ran(c, g)
    c.equal("/?: the usage text", freedos.read_file(disk, "OUT\\USAGE.TXT", env.path("usage.txt")), expect.USAGE)
    c.equal("/?: ERRORLEVEL 1", _status(disk, env, "OUT\\USAGE.ST"), 1)
    c.equal("no block: banner and refusal", freedos.read_file(disk, "OUT\\NOBLOCK.TXT", env.path("noblock.txt")),
            expect.BANNER + expect.NOT_FOR_PLATFORM)
    c.equal("no block: ERRORLEVEL 1", _status(disk, env, "OUT\\NOBLOCK.ST"), 1)
    c.equal("no block: no staging file", freedos.names(disk, "TOOLS"), ["TOLVEX.EXE"])
    # Standard output on the COM1 console is a device: the banner goes to
    # the screen only, in yellow (14 on black), the formatted output to
    # standard output only.
    c.equal("no block, console on COM1: only the formatted output there", _between_markers(g.console),
            b"\n\r" + expect.NOT_FOR_PLATFORM)
    c.equal("no block, console on COM1: the banner on the screen, in colour 14 on 0",
            _attributes_of(seen.get("screen", b""), b"Tolvex v1.0.24"), [0x0E] * len(b"Tolvex v1.0.24"))


def _between_markers(console):
    begin, end = console.find(b"@@tvx console-begin\r\n"), console.find(b"@@tvx console-end")
    return console[begin + len(b"@@tvx console-begin\r\n"):end] if 0 <= begin < end else None


def _attributes_of(screen, text):
    """The attribute bytes of the last place the text buffer shows TEXT,
    None when it does not show it."""
    chars = screen[0::2]
    at = chars.rfind(text)
    return list(screen[2 * at + 1:2 * (at + len(text)):2]) if at >= 0 else None


ALL = [
    ("freedos-main-road", "FreeDOS on SeaBIOS (i440FX): staging on FAT16, one SMI with the call's registers; "
     "/NR /X", lambda env, c: main_road(env, c, "pc")),
    ("freedos-q35-main-road", "FreeDOS on SeaBIOS (Q35, MCFG present): the same",
     lambda env, c: main_road(env, c, "q35")),
    ("freedos-no-block", "FreeDOS on SeaBIOS without the block, a display adapter: /?, the refusal in a "
     "file, on COM1 and on the screen", without_block),
]
