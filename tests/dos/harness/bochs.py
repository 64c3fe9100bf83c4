"""One Bochs run of a FreeDOS floppy with a hard disk. Bochs checks segment
limits in real mode as a processor does: an access beyond a segment's limit
(a read through FS beyond 64 KiB without the flat set-up, an EBP- or
ESP-based address beyond SS's limit) is a processor error, where DOSBox and
QEMU read on. The run stops at the first processor error and Bochs names the
instruction. Its debugger build stops before the first instruction, so a
command file says "continue"; the display is the VNC server library, waiting
for no client."""

import os
import re
import signal
import subprocess
import time

from . import block

BIOS = "/usr/share/bochs/BIOS-bochs-latest"
VGA_BIOS = "/usr/share/vgabios/vgabios.bin"
TIMEOUT = 300.0
# A processor that faults in a loop floods the log; the first lines say why.
LOG_LIMIT = 4 << 20
# the disk's geometry: 130 cylinders of 16 heads x 63 sectors
CYLINDERS, HEADS, SECTORS = 130, 16, 63
DISK_SECTORS = CYLINDERS * HEADS * SECTORS


def bios_with_block(out, address):
    """A copy of Bochs's BIOS (mapped at E0000h-FFFFFh) with the block at
    ADDRESS, which must be blank."""
    with open(BIOS, "rb") as f:
        bios = bytearray(f.read())
    at = len(bios) - (0x100000 - address)
    if bios[at:at + 64] != bytes(64):
        raise RuntimeError("Bochs's BIOS is not blank at %05Xh" % address)
    bios[at:at + 64] = block.Block.bytes()
    with open(out, "wb") as f:
        f.write(bios)
    return out


class Run:
    def __init__(self):
        self.serial = b""
        self.log = ""
        self.timed_out = False
        self.flooded = False    # stopped because the log grew past LOG_LIMIT
        self.processor_error = None  # "message at CS:IP: instruction" when Bochs stopped at one
        self.seconds = 0.0


def run(work, name, bios, floppy, disk, done_marker=b"@@tvx done", timeout=TIMEOUT):
    serial = os.path.join(work, name + ".serial")
    log = os.path.join(work, name + ".bochs.log")
    for path in (serial, log):
        if os.path.exists(path):
            os.unlink(path)
    rc = os.path.join(work, name + ".bochsrc")
    with open(rc, "w") as f:
        f.write("megs: 32\n"
                "romimage: file=%s\n"
                "vgaromimage: file=%s\n"
                "floppya: 1_44=%s, status=inserted\n"
                "ata0-master: type=disk, path=%s, mode=flat, cylinders=%d, heads=%d, spt=%d\n"
                "boot: floppy\n"
                "display_library: rfb, options=\"timeout=0\"\n"
                "log: %s\n"
                "panic: action=fatal\nerror: action=report, cpu0=fatal\ninfo: action=ignore\ndebug: action=ignore\n"
                "com1: enabled=1, mode=file, dev=%s\n"
                "clock: sync=none, time0=local\n"
                "speaker: enabled=0\n" % (bios, VGA_BIOS, floppy, disk, CYLINDERS, HEADS, SECTORS, log, serial))
    commands = os.path.join(work, name + ".bochs-commands")
    with open(commands, "w") as f:
        f.write("c\n")
    result = Run()
    start = time.monotonic()
    with open(os.path.join(work, name + ".bochs.out"), "wb") as out:
        # -unlock: a disk image at this path may still carry the lock of a
        # Bochs that was stopped
        proc = subprocess.Popen(["bochs", "-q", "-unlock", "-f", rc, "-rc", commands], stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.STDOUT, cwd=work, start_new_session=True)
        while True:
            time.sleep(0.5)
            if os.path.exists(serial):
                with open(serial, "rb") as f:
                    result.serial = f.read()
            if done_marker in result.serial or proc.poll() is not None:
                break
            if os.path.exists(log) and os.path.getsize(log) > LOG_LIMIT:
                result.flooded = True
                break
            if time.monotonic() - start > timeout:
                result.timed_out = True
                break
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    result.seconds = time.monotonic() - start
    with open(os.path.join(work, name + ".bochs.out"), "rb") as f:
        out = f.read().decode("latin-1")
    m = re.search(r"exiting with the following message:\n\[CPU\d\s*\] (.*?)\n=+\n.*?\] ([0-9a-f]{4}:[0-9a-f]+) "
                  r"\(unk. ctxt\): ([^;\n]*)", out, re.S)
    if m:
        result.processor_error = "%s at %s: %s" % (m.group(1).strip(), m.group(2), m.group(3).strip())
    if os.path.exists(log):
        with open(log, "rb") as f:
            result.log = f.read(LOG_LIMIT).decode("latin-1")
        if result.flooded:
            os.truncate(log, LOG_LIMIT)
    return result
