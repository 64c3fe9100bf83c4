"""The Bochs scenario: the main road under FreeDOS on a processor model that
checks segment limits, so an access that a real processor would fault on
shows (DOSBox and QEMU carry on)."""

from . import batch, block, bochs, expect, freedos

PROGRAM = "C:\\TOOLS\\TOLVEX.EXE"
# a blank run of Bochs's BIOS that its start-up leaves alone (PLANT.COM
# confirms it in the guest)
BLOCK_ADDRESS = 0xFF070


def flat_setup(env, c):
    if not env.has_freedos():
        c.skip("no FreeDOS floppy at %s (set TOLVEX_FREEDOS_IMAGE)" % env.freedos_image)
        return
    bios = bochs.bios_with_block(env.path("bochs-bios.bin"), BLOCK_ADDRESS)
    plant = env.plant_at(BLOCK_ADDRESS, "bochs-plant")
    lines = (["@ECHO OFF", "A:\\PLANT.COM"] + batch.errorlevel_lines("C:\\OUT\\PLANT.ST", "P") +
             [PROGRAM + " > C:\\OUT\\MAIN.TXT"] + batch.errorlevel_lines("C:\\OUT\\MAIN.ST", "M") +
             ["ECHO @@tvx done"])
    disk = freedos.hard_disk(env.path("bochs.img"), {"TOOLS\\TOLVEX.EXE": env.package}, folders=["OUT"],
                             batch=lines, sectors=bochs.DISK_SECTORS - freedos.PARTITION_START)
    floppy = freedos.boot_floppy(env.freedos_image, env.path("bochs-floppy.img"), freedos.RUN_FROM_C, [plant])
    r = bochs.run(env.work, "bochs", bios, floppy, disk)
    c.check("Bochs ran the batch file to its end in %.1f s" % r.seconds, b"@@tvx done" in r.serial,
            "timed out" if r.timed_out else "stopped: the log grew past %d bytes (a fault in a loop?)" % bochs.LOG_LIMIT
            if r.flooded else "stopped at a processor error" if r.processor_error else
            "Bochs ended early, log in the work folder")
    # "read beyond limit" through FS, "access [...] > SS.limit" through EBP or
    # ESP: Bochs stops at the first processor error
    c.equal("no access beyond a segment limit, no other processor error", r.processor_error, None)

    def status(name):
        freedos.read_file(disk, "OUT\\" + name, env.path("bochs-" + name))
        return batch.read_status(env.path("bochs-" + name))

    c.equal("the block is in the guest's memory at %05Xh (PLANT.COM)" % BLOCK_ADDRESS, status("PLANT.ST"), 0)
    c.equal("messages", freedos.read_file(disk, "OUT\\MAIN.TXT", env.path("bochs-main.txt")),
            expect.main_road(PROGRAM))
    c.equal("status 1 (no handler for the variable call)", status("MAIN.ST"), 1)
    staged = freedos.read_file(disk, "TOOLS\\DOSROM", env.path("bochs-DOSROM"))
    c.check("DOSROM is the package byte for byte", staged == env.package_bytes,
            "got %s" % (len(staged) if staged is not None else "no file"))


ALL = [
    ("bochs-flat", "Bochs + FreeDOS: the main road with no access beyond a segment limit", flat_setup),
]
