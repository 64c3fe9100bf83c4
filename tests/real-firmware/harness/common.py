"""What the scenario groups share: the checks' bookkeeping, the paths the
guests use, disks, and the comparison of a probe report with the host's
own view of the guest."""

import json
import os
import re
import shutil
import struct

from . import expect, fatdisk, firmware, hostview, ovmfvars, tables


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
        return self.check(what, got == want, "got %s, expected %s" % (short(got), short(want)))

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


def short(v):
    if isinstance(v, (bytes, bytearray)):
        return "%d bytes %s%s" % (len(v), bytes(v[:24]).hex(" "), " ..." if len(v) > 24 else "")
    text = repr(v)
    return text if len(text) < 400 else text[:400] + " ..."


def hex_dump_bytes(text):
    return bytes(int(t, 16) for t in text.split() if re.fullmatch(r"[0-9a-f]{2}", t))


def package_disk(env, name, programs=(PROGRAM,)):
    disk = env.path(name + ".img")
    fatdisk.make(disk, {p.split(":", 1)[1]: env.package for p in programs})
    return disk


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def sim_drive(env, name):
    drive = env.path(name)
    shutil.rmtree(drive, ignore_errors=True)
    os.makedirs(os.path.join(drive, "TOOLS"))
    shutil.copyfile(env.package, os.path.join(drive, "TOOLS", "TOLVEX.EXE"))
    return drive


def block_in_guest(c, r, address):
    status, out = r.step("block")
    c.equal("the guest reads the planted block at %05Xh from physical memory" % address,
            hex_dump_bytes(out), firmware.Block.bytes())


def probe_report(c, disk, env, name):
    raw = fatdisk.read(disk, "out\\" + name, env.path(name))
    try:
        report = json.loads(raw) if raw else None
    except ValueError as e:
        report = None
        c.check("%s is JSON" % name, False, str(e))
    c.check("%s: probe --json gave a report" % name, report is not None)
    return report


def host_pci_summary(space_by_function):
    """{(0, device, function): (vendor, device id, class code)} of a host scan."""
    return {(0, d, f): (struct.unpack_from("<H", s, 0)[0], struct.unpack_from("<H", s, 2)[0],
                        s[0x0B] << 16 | s[0x0A] << 8 | s[0x09])
            for (d, f), s in space_by_function.items()}


def check_probe(c, got, host, label="probe"):
    """A probe report's fields against the host's own view (hostview)."""
    b = firmware.Block
    c.equal(label + ": model", got.get("model"), b.model)
    c.equal(label + ": version", got.get("version"), b.version_text)
    c.equal(label + ": date", got.get("date"), b.date_text)
    c.equal(label + ": lowest accepted image version", (got.get("min_major"), got.get("min_minor")),
            (b.min_major, b.min_minor))
    c.equal(label + ": block address = the host's search of guest memory", got.get("block_address"),
            hostview.block_winner(host["rom"]))
    rsdp = tables.find_rsdp(host["rom"])
    c.equal(label + ": RSDP address (host scan of E0000h-FFFFFh)", got.get("rsdp"), rsdp[0] if rsdp else None)
    c.equal(label + ": RSDT address", got.get("rsdt"), rsdp[1] if rsdp else None)
    facp = [(a, t) for a, t in host["acpi"].items() if t[:4] == b"FACP"] if rsdp else []
    c.equal(label + ": FACP address", got.get("facp"), facp[0][0] if facp else None)
    c.equal(label + ": SMI command port = the FACP's", got.get("smi_port"),
            tables.smi_command_port(facp[0][1]) if facp else None)
    c.equal(label + ": PCI functions on bus 0 = the host's CF8h scan", got.get("pci"),
            host_pci_summary(host["pci"]))
    c.equal(label + ": the kernel's configuration windows = MCFG's", got.get("kernel_windows"),
            hostview.mcfg_windows(host["acpi"]))
    # The tool's search tries FE000000h down to B2000000h in 32 MiB steps
    # and takes a candidate where bus 0's first function answers as through
    # the ports: a window that starts (at bus 0) on a candidate.
    windows = hostview.mcfg_windows(host["acpi"])
    candidates = range(0xFE000000, 0xB0000000, -0x02000000)
    c.equal(label + ": configuration window the tool's search finds", got.get("ecam_base"),
            next((a for a in candidates if any(first == a for first, _ in windows)), None))
    c.equal(label + ": nothing left unsearched", got.get("not_searched"), [])


def live_requests(vars_path):
    with open(vars_path, "rb") as f:
        found = ovmfvars.decode(f.read())
    return [v for v in found if v.name == expect.REQUEST_NAME and v.guid == expect.REQUEST_GUID and v.live]


HANDLER_NOTE = ("tolvex-linux: not captured: SMI variable handler: a capture raises no SMI; board.toml says "
                "handler = true, set it to false for a firmware that has none")


VARS_NOTE = "tolvex-linux: not captured: firmware variables: efivarfs is not mounted (a capture raises no SMI)"


def not_captured(out):
    return [line for line in out.split("\n") if line.startswith("tolvex-linux: not captured: ")]
