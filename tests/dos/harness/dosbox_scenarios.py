"""The DOSBox scenarios: DOS files, redirection and exit statuses of the
program on a machine without ACPI tables (so every staging run that gets as
far as the variable write ends with "Set Varible Fail !!" and status 1)."""

import os
import shutil
import subprocess

from . import batch, dosbox, expect

PROGRAM = "C:\\TOOLS\\TOLVEX.EXE"


def _host(folder, dos_path):
    """The host file for a DOS path below FOLDER, names matched without case."""
    here = folder
    for part in dos_path.split("\\"):
        if not os.path.isdir(here):
            return None
        found = [n for n in os.listdir(here) if n.upper() == part.upper()]
        if not found:
            return None
        here = os.path.join(here, found[0])
    return here


def _read(folder, dos_path):
    path = _host(folder, dos_path)
    if path is None or not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def _drive(env, name, files):
    """A fresh host folder for a drive: {DOS path: bytes}."""
    folder = env.path(name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for dos_path, data in files.items():
        path = os.path.join(folder, *dos_path.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return folder


def _run(env, c, name, command, c_files, plant=True, mounts=()):
    """Runs COMMAND (redirected to C:\\OUT.TXT) after PLANT.COM when PLANT;
    returns (status, output bytes, C: folder)."""
    c_files = dict(c_files)
    lines = []
    if plant:
        with open(env.plant, "rb") as f:
            c_files["PLANT.COM"] = f.read()
        lines += ["C:\\PLANT.COM"] + batch.errorlevel_lines("C:\\PLANT.TXT", "PL")
    folder = _drive(env, name + "-c", c_files)
    lines.append(command + " > C:\\OUT.TXT")
    r = dosbox.run(env.work, name, folder, lines, mounts)
    c.check("DOSBox ran to its end in %.1f s" % r.seconds, not r.timed_out, "timed out (hung?), log in the work folder")
    if plant:
        c.equal("PLANT.COM left the block in memory (status)", batch.read_status(os.path.join(folder, "PLANT.TXT")), 0)
    return r.status, _read(folder, "OUT.TXT"), folder


def usage(env, c):
    for n, switches in enumerate(("/?", "/S /NR /ROM:X.ROM /?")):
        status, out, _ = _run(env, c, "usage-%d" % n, PROGRAM + " " + switches,
                              {"TOOLS\\TOLVEX.EXE": env.package_bytes}, plant=False)
        c.equal("%s: the usage text, nothing else" % switches, out, expect.USAGE)
        c.equal("%s: status 1" % switches, status, 1)


def no_block(env, c):
    status, out, folder = _run(env, c, "no-block", PROGRAM + " /NR", {"TOOLS\\TOLVEX.EXE": env.package_bytes},
                               plant=False)
    c.equal("banner, then the refusal (console stream and formatted output in one file)", out,
            expect.BANNER + expect.NOT_FOR_PLATFORM)
    c.equal("status 1", status, 1)
    c.equal("no staging file", sorted(os.listdir(os.path.join(folder, "TOOLS"))), ["TOLVEX.EXE"])


def main_road(env, c):
    for n, (switches, want) in enumerate((("", expect.main_road(PROGRAM)),
                                          ("/S", expect.SET_FAIL),
                                          ("/NR /X", expect.main_road(PROGRAM, checked=False)))):
        label = switches or "no switches"
        status, out, folder = _run(env, c, "main-road-%d" % n, (PROGRAM + " " + switches).strip(),
                                   {"TOOLS\\TOLVEX.EXE": env.package_bytes, "TOOLS\\DOSROM": b"old staging file"})
        c.equal("%s: messages (no ACPI tables: the variable write fails)" % label, out, want)
        c.equal("%s: status 1" % label, status, 1)
        staged = _read(folder, "TOOLS\\DOSROM")
        c.check("%s: DOSROM is the package byte for byte (%d bytes)" % (label, len(env.package_bytes)),
                staged == env.package_bytes, "got %s" % (len(staged) if staged is not None else "no file"))
        c.equal("%s: files in C:\\TOOLS" % label, sorted(n.upper() for n in os.listdir(os.path.join(folder, "TOOLS"))),
                ["DOSROM", "TOLVEX.EXE"])


def rom_wrapping(env, c):
    status, out, folder = _run(env, c, "rom", PROGRAM + " /rom:new.rom /NR",
                               {"TOOLS\\TOLVEX.EXE": env.program_bytes, "TOOLS\\NEW.ROM": env.new_rom})
    c.equal("messages: the value after /ROM: as typed, in the program's folder", out,
            expect.main_road("C:\\TOOLS\\new.rom"))
    c.equal("status 1", status, 1)
    staged = _read(folder, "TOOLS\\DOSROM")
    want = expect.wrapped_image(env.program_bytes, env.new_rom)
    c.check("DOSROM: record with ImageOffset 24, the image, the trailer (%d bytes)" % len(want), staged == want,
            "got %s" % (len(staged) if staged is not None else "no file"))

    for name, image, message in (("other model", env.other_rom, expect.WRONG_MODEL),
                                 ("image 1.99 below the minimum 2.00", env.old_rom, expect.TOO_OLD)):
        status, out, folder = _run(env, c, "rom-refused", PROGRAM + " /ROM:IMG.ROM /NR",
                                   {"TOOLS\\TOLVEX.EXE": env.program_bytes, "TOOLS\\IMG.ROM": image})
        c.equal("%s: messages" % name, out, expect.BANNER + expect.package_path("C:\\TOOLS\\IMG.ROM") +
                expect.FINDING + message)
        c.equal("%s: status 1" % name, status, 1)
        c.equal("%s: no staging file" % name, _read(folder, "TOOLS\\DOSROM"), None)

    status, out, folder = _run(env, c, "rom-missing", PROGRAM + " /ROM:NONE.ROM /NR",
                               {"TOOLS\\TOLVEX.EXE": env.program_bytes})
    c.equal("a /ROM: file that is not there: messages", out,
            expect.BANNER + expect.package_path("C:\\TOOLS\\NONE.ROM") + expect.NO_PACKAGE)
    c.equal("a /ROM: file that is not there: status 1", status, 1)


def read_only_disk(env, c):
    cd = _drive(env, "read-only-d", {"TOLVEX.EXE": env.package_bytes})
    status, out, _ = _run(env, c, "read-only", "D:\\TOLVEX.EXE", {}, mounts=['mount d "%s" -t cdrom' % cd])
    c.equal("messages: the staging file cannot be created on the CD-ROM drive", out,
            expect.main_road("D:\\TOLVEX.EXE", end=expect.cannot_create("D:\\DOSROM")))
    c.equal("status 1", status, 1)
    c.equal("nothing written to the read-only drive", sorted(os.listdir(cd)), ["TOLVEX.EXE"])


def full_disk(env, c):
    floppy = env.path("full.img")
    if os.path.exists(floppy):
        os.unlink(floppy)
    subprocess.run(["mkfs.vfat", "-C", floppy, "1440"], check=True, stdout=subprocess.DEVNULL)
    menv = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    subprocess.run(["mcopy", "-i", floppy, env.path("big.rom"), "::IMG.ROM"], check=True, env=menv)
    status, out, _ = _run(env, c, "full", PROGRAM + " /ROM:A:\\IMG.ROM /NR", {"TOOLS\\TOLVEX.EXE": env.program_bytes},
                          mounts=['imgmount a "%s" -t floppy' % floppy])
    c.equal("messages: the copy does not fit", out,
            expect.main_road("A:\\IMG.ROM", end=expect.cannot_write("A:\\DOSROM")))
    c.equal("status 1", status, 1)
    r = subprocess.run(["mdir", "-b", "-i", floppy, "::"], env=menv, capture_output=True, text=True)
    c.equal("the floppy holds only the image afterwards (no DOSROM, no partial copy)",
            sorted(os.path.basename(n).upper() for n in r.stdout.split()), ["IMG.ROM"])
    left = env.path("full-IMG.ROM")
    subprocess.run(["mcopy", "-n", "-i", floppy, "::IMG.ROM", left], env=menv, check=True)
    with open(left, "rb") as f:
        c.check("the image on the floppy is unchanged", f.read() == env.big_rom)


ALL = [
    ("dosbox-usage", "DOSBox: /? prints the usage text, status 1", usage),
    ("dosbox-no-block", "DOSBox: a machine without the block is refused", no_block),
    ("dosbox-main-road", "DOSBox, block planted: DOSROM is the package, messages, statuses", main_road),
    ("dosbox-rom", "DOSBox, block planted: /ROM: wraps the image; the image check refuses; a missing image",
     rom_wrapping),
    ("dosbox-read-only", "DOSBox: a read-only drive", read_only_disk),
    ("dosbox-full-disk", "DOSBox: a full floppy", full_disk),
]
