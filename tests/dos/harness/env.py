"""What the scenarios share: the program under test, the packages and images
made from it with tolvex-pc, the test's own helper programs, and the SeaBIOS
copy with the planted block."""

import os
import shutil
import subprocess

from . import block, expect, freedos, helpers

MODEL = block.Block.model


def log(msg):
    print("[dos] " + msg, flush=True)


class Env:
    def __init__(self, exe, tolvex_pc, work, cache, freedos_image):
        self.exe = exe
        self.tolvex_pc = tolvex_pc
        self.work = work
        self.cache = cache
        self.freedos_image = freedos_image
        self.seabios = None
        self.seabios_block = None

    def path(self, *names):
        return os.path.join(self.work, *names)

    def prepare(self):
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        # the program under test as it was when the run started
        self.program = self.path("program.exe")
        shutil.copyfile(self.exe, self.program)
        with open(self.program, "rb") as f:
            self.program_bytes = f.read()
        self.plant = helpers.plant(self.work, block.Block.bytes(), block.DOSBOX_ADDRESS)
        self.qexit = helpers.qexit(self.work)
        self.package = self.path("package.exe")
        self._make_image("update.rom", "2.10")
        subprocess.run([self.tolvex_pc, "pack", "--program", self.program, "--image", self.path("update.rom"),
                        "-o", self.package], check=True, stdout=subprocess.DEVNULL)
        with open(self.package, "rb") as f:
            self.package_bytes = f.read()
        self.image_offset = expect.image_offset(self.package_bytes)
        if self.image_offset != len(self.program_bytes) + 25:
            raise RuntimeError("the packed file's record says %d, the program is %d bytes"
                               % (self.image_offset, len(self.program_bytes)))
        # a named image one byte past a multiple of the 32 KiB copy piece
        self.new_rom = self._make_image("new.rom", "2.10", size=32 * 0x8000 + 1)
        self.other_rom = self._make_image("other.rom", "2.10", model="TVX-OTHER-BOARD", size=65536)
        self.old_rom = self._make_image("old.rom", "1.99", size=65536)
        # fills most of a 1.44 MB floppy: its staging copy cannot fit
        self.big_rom = self._make_image("big.rom", "2.10", size=1000000)

    def plant_at(self, address, name):
        """A PLANT.COM for another address, in its own folder."""
        folder = self.path(name)
        os.makedirs(folder, exist_ok=True)
        return helpers.plant(folder, block.Block.bytes(), address)

    def _make_image(self, name, version, model=MODEL, size=None):
        out = self.path(name)
        argv = [self.tolvex_pc, "make-image", "--model", model, "--version", version, "--date", "2026-12-01",
                "--tag", "QEMU", "-o", out]
        if size is not None:
            argv += ["--size", str(size)]
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()

    def has_freedos(self):
        return os.path.exists(self.freedos_image)

    def prepare_seabios(self):
        """The SeaBIOS copy with the block in the last blank run of the ROM
        area that a FreeDOS boot leaves intact (found once, then cached)."""
        if self.seabios:
            return
        folder = os.path.join(self.cache, "seabios", block.seabios_key())
        bios = os.path.join(folder, "bios.bin")
        address_file = os.path.join(folder, "block-address")
        if os.path.exists(bios) and os.path.exists(address_file):
            with open(address_file) as f:
                self.seabios, self.seabios_block = bios, int(f.read(), 16)
            return
        os.makedirs(folder, exist_ok=True)
        markers = self.path("bios-markers.bin")
        places = block.seabios_with_markers(markers)
        floppy = freedos.boot_floppy(self.freedos_image, self.path("markers-floppy.img"),
                                     ["@ECHO OFF", "CTTY AUX", "ECHO @@tvx wait rom", "PAUSE", "A:\\QEXIT.COM"],
                                     [self.qexit])
        seen = {}

        def read_rom(qmp):
            seen["rom"] = qmp.pmemsave(block.ROM_AREA, block.ROM_AREA_SIZE, self.path("rom-after-boot.bin"))

        g = freedos.run(freedos.machine(markers, floppy, None), self.work, "seabios-markers", {"rom": read_rom})
        if "rom" not in seen:
            raise RuntimeError("the marker boot did not reach its batch file (%s)" % g.errors)
        survivors = [a for n, (a, _) in enumerate(places)
                     if seen["rom"][a - block.ROM_AREA:][:64] == block.marker(n)]
        if not survivors:
            raise RuntimeError("no blank run of SeaBIOS survives a FreeDOS boot")
        block.seabios_with_block(bios, survivors[-1])
        with open(address_file, "w") as f:
            f.write("%X\n" % survivors[-1])
        self.seabios, self.seabios_block = bios, survivors[-1]
        log("SeaBIOS copy with the block at %05Xh" % self.seabios_block)
