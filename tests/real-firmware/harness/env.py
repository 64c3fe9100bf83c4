"""Everything the scenarios share: the programs, the kernel and initramfs,
the accelerator, the firmwares with their planted block, the package."""

import os
import shutil
import struct
import subprocess

from . import expect, firmware, initramfs, kernel, qemu

PACKAGES = ["qemu-system-x86", "ovmf", "seabios", "busybox-static", "dosfstools", "mtools", "cpio", "kmod"]
BUSYBOX = "/bin/busybox"
SMOKE_TIMEOUT = 20.0


def log(msg):
    print("[real-firmware] " + msg, flush=True)


def has_interpreter(path):
    """True when the ELF file asks for a program interpreter (is dynamic)."""
    with open(path, "rb") as f:
        elf = f.read(64)
        if elf[:4] != b"\x7fELF" or elf[4] != 2:
            raise RuntimeError(path + " is not a 64-bit ELF file")
        phoff, = struct.unpack_from("<Q", elf, 32)
        phentsize, phnum = struct.unpack_from("<HH", elf, 54)
        f.seek(phoff)
        table = f.read(phentsize * phnum)
    return any(struct.unpack_from("<I", table, i * phentsize)[0] == 3 for i in range(phnum))


def install_missing():
    missing = []
    for p in PACKAGES:
        r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], capture_output=True, text=True)
        if "install ok installed" not in r.stdout:
            missing.append(p)
    if missing:
        log("installing " + " ".join(missing))
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True)
        subprocess.run(sudo + ["apt-get", "install", "-y", "-qq"] + missing, check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


class Env:
    def __init__(self, source, build, cache, work, accel, build_programs=True):
        self.source = source
        self.build = build
        self.cache = cache
        self.work = work
        self.accel_choice = accel
        self.build_programs = build_programs
        self.accel = None
        self.tolvex_pc = os.path.join(build, "tolvex-pc")
        self.tolvex = os.path.join(build, "tolvex")
        self.tolvex_linux = os.path.join(build, "tolvex-linux")
        self.has_tool = False

    # --- preparation ---------------------------------------------------

    def prepare(self):
        install_missing()
        # nothing a previous run left may pass for this run's result
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        os.makedirs(self.cache, exist_ok=True)
        self._build_programs()
        self.vmlinuz, modules, version = kernel.fetch(self.cache, log)
        self.initrd = os.path.join(self.work, "initrd.cpio")
        tool = self.tolvex_linux if self.has_tool else None
        if tool is None:
            log("tolvex-linux is not in this tree: the guests run without it")
            tool = os.path.join(self.work, "no-tolvex-linux")
            with open(tool, "w") as f:
                f.write("#!/bin/sh\necho 'tolvex-linux: not built in this tree'\nexit 127\n")
        initramfs.build(self.initrd, BUSYBOX, tool, modules, version, self.work)
        self._choose_accel()
        self._seabios()
        firmware.write_block(os.path.join(self.work, "block.bin"))
        self._package()

    def _build_programs(self):
        if not os.path.exists(os.path.join(self.build, "CMakeCache.txt")):
            subprocess.run(["cmake", "-S", self.source, "-B", self.build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                           check=True, stdout=subprocess.DEVNULL)
        targets = ["tolvex", "tolvex-pc"]
        r = subprocess.run(["cmake", "--build", self.build, "--target", "help"], capture_output=True, text=True)
        self.has_tool = "tolvex-linux" in r.stdout.split()
        if self.has_tool:
            targets.append("tolvex-linux")
        if self.build_programs:
            log("building " + " ".join(targets))
            subprocess.run(["cmake", "--build", self.build, "-j", str(os.cpu_count() or 2), "--target"] + targets,
                           check=True, stdout=subprocess.DEVNULL)
        for program in (self.tolvex, self.tolvex_pc) + ((self.tolvex_linux,) if self.has_tool else ()):
            if not os.path.exists(program):
                raise RuntimeError(program + " is missing")
        if self.has_tool and has_interpreter(self.tolvex_linux):
            raise RuntimeError("%s is linked dynamically; the guests have no C library "
                               "(configure with -DTOLVEX_LINUX_STATIC=ON)" % self.tolvex_linux)

    def _choose_accel(self):
        if self.accel_choice != "auto":
            self.accel = self.accel_choice
            return
        self.accel = "tcg"
        if os.path.exists("/dev/kvm") and os.access("/dev/kvm", os.R_OK | os.W_OK):
            # nested without VMX, /dev/kvm opens but a stock kernel never boots
            smoke = self.qemu_pc(None, "smoke", bios=firmware.SEABIOS, accel="kvm")
            r = qemu.run_guest(smoke, self.work, "kvm-smoke", timeout=SMOKE_TIMEOUT)
            if r.done:
                self.accel = "kvm"
            log("KVM smoke boot: %s in %.1f s" % ("reached the shell" if r.done else "did not reach the shell",
                                                  r.seconds))
        log("guests run under " + self.accel.upper())

    def _seabios(self):
        folder = os.path.join(self.cache, "seabios", firmware.seabios_key())
        self.seabios = os.path.join(folder, "bios.bin")
        address_file = os.path.join(folder, "block-address")
        if os.path.exists(self.seabios) and os.path.exists(address_file):
            with open(address_file) as f:
                self.seabios_block = int(f.read(), 16)
            log("SeaBIOS copy from the cache, block at %05Xh" % self.seabios_block)
            return
        os.makedirs(folder, exist_ok=True)
        probe = os.path.join(self.work, "bios-markers.bin")
        places = firmware.seabios_with_markers(probe)
        log("SeaBIOS: %d blank runs of 64 bytes or more: %s" % (
            len(places), ", ".join("%05Xh (%d)" % p for p in places)))
        seen = {}

        def read_rom(qmp, result):
            seen["rom"] = qmp.pmemsave(firmware.ROM_AREA, firmware.ROM_AREA_SIZE,
                                       os.path.join(self.work, "rom-after-boot.bin"))

        r = qemu.run_guest(self.qemu_pc(None, "rom", bios=probe), self.work, "seabios-runs",
                           handlers={"rom": read_rom})
        if "rom" not in seen:
            raise RuntimeError("the marker boot did not reach the shell (%s)" % r.handler_errors)
        survivors = [address for n, (address, _) in enumerate(places)
                     if seen["rom"][address - firmware.ROM_AREA:][:64] == firmware.marker(n)]
        log("SeaBIOS: runs intact after boot: " + (", ".join("%05Xh" % a for a in survivors) or "none"))
        if not survivors:
            raise RuntimeError("no blank run of SeaBIOS survives boot")
        self.seabios_block = survivors[-1]
        firmware.seabios_with_block(self.seabios, self.seabios_block)
        with open(address_file, "w") as f:
            f.write("%X\n" % self.seabios_block)
        log("SeaBIOS copy cached, block at %05Xh" % self.seabios_block)

    def _package(self):
        self.image = os.path.join(self.work, "update.rom")
        self.package = os.path.join(self.work, "TOLVEX.EXE")
        b = firmware.Block
        subprocess.run([self.tolvex_pc, "make-image", "--model", b.model, "--version", "%d.%d" % (b.major, 10),
                        "--date", "2026-12-01", "--tag", b.tag, "-o", self.image], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([self.tolvex_pc, "pack", "--program", self.tolvex, "--image", self.image,
                        "-o", self.package], check=True, stdout=subprocess.DEVNULL)
        with open(self.package, "rb") as f:
            self.package_bytes = f.read()
        self.image_offset = expect.image_offset(self.package_bytes)
        if self.image_offset != os.path.getsize(self.tolvex) + 25:
            raise RuntimeError("the packed file's record says %d, the program is %d bytes" % (
                self.image_offset, os.path.getsize(self.tolvex)))

    # --- machines ------------------------------------------------------

    def _append(self, scenario, block, disk, relaxed, kernel_args=()):
        words = ["console=ttyS0", "panic=-1", "quiet", "loglevel=1", "tvx.scenario=" + scenario]
        if relaxed:
            words.append("iomem=relaxed")
        words += list(kernel_args)
        if block is not None:
            words.append("tvx.block=0x%X" % block)
        if disk:
            words.append("tvx.disk=1")
        return " ".join(words)

    def _common(self, accel):
        return ["qemu-system-x86_64", "-accel", accel or self.accel, "-m", "256", "-nodefaults",
                "-display", "none", "-kernel", self.vmlinuz, "-initrd", self.initrd]

    def qemu_pc(self, disk, scenario, bios=None, accel=None, extra=(), relaxed=True, machine="pc"):
        """The i440FX machine (or MACHINE) on the SeaBIOS copy with the
        planted block; relaxed=False leaves /dev/mem strict."""
        block = None if bios else self.seabios_block
        argv = self._common(accel) + ["-machine", machine, "-bios", bios or self.seabios,
                                      "-append", self._append(scenario, block, disk, relaxed)]
        if disk:
            argv += ["-drive", "file=%s,format=raw,if=virtio" % disk]
        return argv + list(extra)

    def qemu_q35(self, disk, vars_file, scenario, extra=(), relaxed=True, blocks=None, kernel_args=(), block_file=None):
        """The Q35 machine on OVMF (code read-only, a copy of the variables),
        the block written into RAM at E0100h by a generic loader; blocks
        [(address, bytes)] instead plants those, the guest dumping the
        first; block_file, the bytes of a file at E0100h."""
        if block_file is not None:
            with open(block_file, "rb") as f:
                blocks = [(firmware.OVMF_BLOCK_ADDRESS, f.read())]
        if blocks is None:
            blocks = [(firmware.OVMF_BLOCK_ADDRESS, firmware.Block.bytes())]
        loaders = []
        for n, (address, data) in enumerate(blocks):
            path = os.path.join(self.work, "%s-block-%d.bin" % (scenario, n))
            with open(path, "wb") as f:
                f.write(data)
            loaders += ["-device", "loader,file=%s,addr=0x%X" % (path, address)]
        argv = self._common(None) + [
            "-machine", "q35",
            "-drive", "if=pflash,format=raw,unit=0,readonly=on,file=" + firmware.OVMF_CODE,
            "-drive", "if=pflash,format=raw,unit=1,file=" + vars_file] + loaders + [
            "-append", self._append(scenario, blocks[0][0], disk, relaxed, kernel_args)]
        if disk:
            argv += ["-drive", "file=%s,format=raw,if=virtio" % disk]
        return argv + list(extra)

    def path(self, *names):
        return os.path.join(self.work, *names)

    def run_sim(self, board, drive, program, switches, nvram=None):
        """tolvex-pc run of the same package on a simulated board."""
        argv = [self.tolvex_pc, "run", "--board", board, "--drive", "C=" + drive]
        if nvram:
            argv += ["--nvram", nvram]
        argv += ["--", program] + switches
        return subprocess.run(argv, capture_output=True, input=b"\n")
