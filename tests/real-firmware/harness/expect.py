"""What a run must give, worked out here from the package's bytes and the
published formats, not by asking the tool."""

import re
import struct
import uuid

REQUEST_NAME = "NoxELUtility"
REQUEST_GUID = "bbd1fc96-035d-41e6-a79c-7c5f9dac5108"
REQUEST_GUID_BYTES = uuid.UUID(REQUEST_GUID).bytes_le
REQUEST_ATTRIBUTES = 7
REQUEST_FILE = REQUEST_NAME + "-" + REQUEST_GUID

BANNER = "Tolvex v1.0.24"


def image_offset(package):
    """ImageOffset of the first "$OFFSET$" record in the file."""
    at = package.find(b"$OFFSET$")
    if at < 0 or at + 24 > len(package):
        raise ValueError("the package holds no Place_Offset record")
    return struct.unpack_from("<I", package, at + 8)[0]


def flash_request(staging_path, offset, flags=0):
    """The variable's data for a DOS staging path such as C:\\TOOLS\\DOSROM."""
    path = staging_path.split(":", 1)[1] if ":" in staging_path else staging_path
    path = "".join(c.upper() if "a" <= c <= "z" else c for c in path)
    wide = b"".join(bytes([ord(c), 0]) for c in path)
    size = 9 + len(wide)
    return struct.pack("<BHBIB", 2, flags, size & 0xFF, offset, 0) + wide


def main_road_lines(program, fail_set=False, silent=False):
    """The console lines of a run of PROGRAM with an own package that is
    accepted, up to the variable write."""
    lines = [BANNER, "PackFilePath=" + program, "Finding model name...", "Copying file... please wait."]
    lines.append("Set Varible Fail !!" if fail_set else "Set Varible Successfully !!")
    return lines


# tolvex-linux's progress line on standard error, the guest's console: its
# redraws run together once the carriage returns and ANSI codes are gone.
PROGRESS_LINE = re.compile(r"^(Staging \S+: +\d+% of [\d.]+ MiB(, [\d.]+ MiB/s)?)+$")


def console_lines(text):
    """Non-empty lines, trailing blanks dropped, the progress line left out."""
    return [line.rstrip() for line in text.split("\n") if line.strip() and not PROGRESS_LINE.match(line.rstrip())]


def progress_shown(text, staging):
    """Whether the console shows the staging copy's progress ending at 100%."""
    return any(PROGRESS_LINE.match(line.rstrip()) and ("Staging %s: 100%% of" % staging) in line
               for line in text.split("\n"))


def main_road_bytes(program, fail_set=False):
    """The console bytes of a run of PROGRAM with an own package that is
    accepted, up to the variable write, on a console without colour: the
    banner and the variable's outcome end in "\\n\\r", the others in "\\n"."""
    return (BANNER + "\n\r" + "PackFilePath=" + program + "\n" + "Finding model name...\n" +
            "Copying file... please wait.\n" +
            ("Set Varible Fail !!\n\r" if fail_set else "Set Varible Successfully !!\n\r")).encode("latin-1")


# The progress line as the console gives it (ANSI codes removed): redrawn
# after carriage returns, ended by a line feed.
PROGRESS_BYTES = re.compile(rb"(\rStaging \S+: +\d+% of [\d.]+ MiB(, [\d.]+ MiB/s)?)+\r?\n")


def without_progress(raw):
    """The console bytes of a step without tolvex-linux's progress line."""
    return PROGRESS_BYTES.sub(b"", raw)
