"""FreeDOS guests under QEMU on SeaBIOS: a copy of the boot floppy with the
scenario's AUTOEXEC.BAT, a partitioned FAT16 hard disk as drive C:, the
console on COM1 (CTTY AUX) read from QEMU's standard output, QMP for the
host's steps, and isa-debug-exit to end the guest.

The guest's batch file prints marker lines on the console:
    @@tvx wait TAG    the host runs its step for TAG (QMP), then presses a
                      key for the PAUSE that follows the line
"""

import os
import re
import signal
import subprocess
import threading
import time

from .realfirmware import module

MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="0")
GUEST_TIMEOUT = 180.0
PARTITION_START = 2048          # sectors
PARTITION_MIB = 64
DEBUG_EXIT_PORT = 0xF4


# --- disks -----------------------------------------------------------------

# The floppy's AUTOEXEC.BAT for guests with a hard disk: the scenario's batch
# file runs from C:, where the command interpreter reads it line by line far
# faster than from the floppy (a chain of ERRORLEVEL lines takes 0.2 s there
# and about 30 s on the floppy).
RUN_FROM_C = ["@ECHO OFF", "CTTY AUX", "C:\\RUN.BAT"]

def boot_floppy(image, out, autoexec_lines, files=()):
    """A copy of the FreeDOS floppy with AUTOEXEC.BAT and FILES (host paths)."""
    with open(image, "rb") as src, open(out, "wb") as dst:
        dst.write(src.read())
    batch = out + ".AUTOEXEC.BAT"
    with open(batch, "wb") as f:
        f.write("\r\n".join(autoexec_lines).encode() + b"\r\n")
    subprocess.run(["mcopy", "-o", "-i", out, batch, "::AUTOEXEC.BAT"], check=True, env=MTOOLS_ENV)
    for host in files:
        subprocess.run(["mcopy", "-o", "-i", out, host, "::" + os.path.basename(host)], check=True,
                       env=MTOOLS_ENV)
    return out


def _dos(path):
    return "::/" + path.lstrip("\\/").replace("\\", "/")


def hard_disk(path, files, folders=(), batch=None, sectors=PARTITION_MIB * 2048):
    """An MBR disk with one FAT16 partition (type 0Eh, LBA) of SECTORS at
    sector 2048, holding FILES ({DOS path without drive: host file}), empty
    FOLDERS and the lines of BATCH as C:\\RUN.BAT."""
    files = dict(files)
    if batch is not None:
        files["RUN.BAT"] = path + ".RUN.BAT"
        with open(files["RUN.BAT"], "wb") as f:
            f.write("\r\n".join(batch).encode() + b"\r\n")
    part = path + ".part"
    if os.path.exists(part):
        os.unlink(part)
    subprocess.run(["mkfs.vfat", "-F", "16", "-h", str(PARTITION_START), "-n", "TVXDOS", "-C", part,
                    str(sectors // 2)], check=True, stdout=subprocess.DEVNULL)
    mbr = bytearray(512)
    entry = bytes([0x00, 0xFE, 0xFF, 0xFF, 0x0E, 0xFE, 0xFF, 0xFF]) + \
        PARTITION_START.to_bytes(4, "little") + sectors.to_bytes(4, "little")
    mbr[446:462] = entry
    mbr[510:512] = b"\x55\xAA"
    with open(path, "wb") as out, open(part, "rb") as p:
        out.write(bytes(mbr) + bytes(PARTITION_START * 512 - 512))
        while True:
            chunk = p.read(1 << 20)
            if not chunk:
                break
            out.write(chunk)
    os.unlink(part)
    target = path + "@@%d" % (PARTITION_START * 512)
    made = set()
    for folder in folders:
        subprocess.run(["mmd", "-i", target, _dos(folder)], check=True, env=MTOOLS_ENV)
        made.add(folder)
    for dos_path, host in files.items():
        parts = dos_path.split("\\")[:-1]
        for i in range(1, len(parts) + 1):
            folder = "\\".join(parts[:i])
            if folder not in made:
                subprocess.run(["mmd", "-i", target, _dos(folder)], check=True, env=MTOOLS_ENV)
                made.add(folder)
        subprocess.run(["mcopy", "-i", target, host, _dos(dos_path)], check=True, env=MTOOLS_ENV)
    return path


def read_file(disk, dos_path, dest):
    """One file off drive C:, or None when it is not there."""
    if os.path.exists(dest):
        os.unlink(dest)
    target = disk + "@@%d" % (PARTITION_START * 512)
    r = subprocess.run(["mcopy", "-n", "-i", target, _dos(dos_path), dest], env=MTOOLS_ENV,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if r.returncode != 0 or not os.path.exists(dest):
        return None
    with open(dest, "rb") as f:
        return f.read()


def names(disk, dos_folder):
    target = disk + "@@%d" % (PARTITION_START * 512)
    r = subprocess.run(["mdir", "-b", "-i", target, _dos(dos_folder)], env=MTOOLS_ENV, capture_output=True,
                       text=True)
    return sorted(os.path.basename(line.rstrip("/")).upper() for line in r.stdout.split()) \
        if r.returncode == 0 else []


# --- QEMU --------------------------------------------------------------------

def machine(bios, floppy, disk, kind="pc", extra=()):
    """The i440FX ("pc") or Q35 ("q35", the floppy on an ISA controller)
    machine, no display adapter (port 3DAh reads FFh)."""
    argv = ["qemu-system-x86_64", "-machine", kind, "-accel", "tcg", "-m", "64", "-nodefaults",
            "-display", "none", "-bios", bios, "-boot", "a",
            "-device", "isa-debug-exit,iobase=0x%x,iosize=0x04" % DEBUG_EXIT_PORT]
    if kind == "q35":
        argv += ["-device", "isa-fdc,id=fdc0", "-drive", "if=none,id=fd0,format=raw,file=" + floppy,
                 "-device", "floppy,drive=fd0,bus=fdc0.0"]
    else:
        argv += ["-drive", "if=floppy,index=0,format=raw,file=" + floppy]
    if disk:
        argv += ["-drive", "if=ide,index=0,format=raw,file=" + disk]
    return argv + list(extra)


# The real-firmware harness's QMP client: one command at a time, events
# kept aside.
Qmp = module("qemu").Qmp


class Guest:
    def __init__(self):
        self.console = b""
        self.timed_out = False
        self.exit_code = None
        self.seconds = 0.0
        self.errors = []        # host steps that failed
        self.waits = []         # TAGs whose step ran

    def ended_by_guest(self):
        """QEMU ended through isa-debug-exit with the value 0 (status 1)."""
        return not self.timed_out and self.exit_code == 1


def run(argv, work, name, handlers=None, timeout=GUEST_TIMEOUT):
    """Boots one guest to its end; handlers: {TAG: f(qmp)}."""
    handlers = handlers or {}
    qmp_path = os.path.join(work, name + ".qmp")
    if os.path.exists(qmp_path):
        os.unlink(qmp_path)
    full = list(argv) + ["-serial", "stdio", "-qmp", "unix:%s,server=on,wait=off" % qmp_path]
    with open(os.path.join(work, name + ".cmdline"), "w") as f:
        f.write(" ".join(full) + "\n")
    guest = Guest()
    start = time.monotonic()
    deadline = start + timeout
    stderr = open(os.path.join(work, name + ".stderr"), "wb")
    proc = subprocess.Popen(full, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr,
                            start_new_session=True)
    chunks = []
    cond = threading.Condition()

    def reader():
        while True:
            data = os.read(proc.stdout.fileno(), 65536)
            with cond:
                chunks.append(data)
                cond.notify_all()
            if not data:
                return

    threading.Thread(target=reader, daemon=True).start()
    qmp = None
    try:
        qmp = Qmp(qmp_path, deadline)
        pos = 0
        eof = False
        while not eof:
            with cond:
                cond.wait_for(lambda: chunks, timeout=max(0.0, min(1.0, deadline - time.monotonic())))
                got = b"".join(chunks)
                chunks.clear()
            if not got and proc.poll() is not None:
                eof = True
            guest.console += got
            while True:
                nl = guest.console.find(b"\n", pos)
                if nl < 0:
                    break
                m = re.search(rb"@@tvx wait (\S+)", guest.console[pos:nl])
                pos = nl + 1
                if m:
                    tag = m.group(1).decode()
                    if tag in handlers:
                        try:
                            handlers[tag](qmp)
                        except Exception as e:  # reported as a failed check
                            guest.errors.append("%s: %s" % (tag, e))
                    guest.waits.append(tag)
                    proc.stdin.write(b"\r")
                    proc.stdin.flush()
            if time.monotonic() > deadline:
                guest.timed_out = True
                break
    except (RuntimeError, OSError, ValueError) as e:
        guest.errors.append(str(e))
    finally:
        if qmp:
            qmp.close()
        if proc.poll() is None:
            try:
                proc.wait(timeout=2 if not guest.timed_out else 0.1)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        stderr.close()
    guest.exit_code = proc.returncode
    guest.seconds = time.monotonic() - start
    with open(os.path.join(work, name + ".console"), "wb") as f:
        f.write(guest.console)
    return guest
