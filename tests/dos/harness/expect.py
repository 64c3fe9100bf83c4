"""What the DOS runs must give, worked out from the published message texts,
the package's bytes and the record formats, never by asking the tool.

Texts are the exact bytes the tool writes to standard output: formatted
output lines end in "\\n" or "\\n\\r" as each message is defined, console
stream lines in "\\n"; no colour codes reach a file."""

import struct
import uuid

from .realfirmware import module

BANNER = b"Tolvex v1.0.24\n\r"
NOT_FOR_PLATFORM = b"This utility is not for this platform!\n\r"
FINDING = b"Finding model name...\n"
COPYING = b"Copying file... please wait.\n"
SET_FAIL = b"Set Varible Fail !!\n\r"
SET_OK = b"Set Varible Successfully !!\n\r"
NO_PACKAGE = b"Cannot get the correct path!\n"
WRONG_MODEL = b"The BIOS file does not support this model!!\n"
TOO_OLD = b"The version of BIOS does not support this function!!\n"

USAGE = (b"\nUsage: Tolvex <Option1 Option2 ...>\n"
         b"\t/ALL     - Set all flags\n"
         b"\t/C       - For BIOS QT Aging\n"
         b"\t/X       - For Burnning BIOS Without Checking\n"
         b"\t/ME      - For Updating ME Driver\n"
         b"\t/S       - Running Silent\n"
         b"\t/GBE     - For Intel Lan Firmware\n"
         b"\t/HOLE    - For Burning Special Data\n"
         b"\t/ROM:XXX - Assign a ROM file\n"
         b"\t/NR      - Don't reboot after process done\n")

REQUEST_NAME = "NoxELUtility"
REQUEST_GUID_BYTES = uuid.UUID("bbd1fc96-035d-41e6-a79c-7c5f9dac5108").bytes_le
REQUEST_ATTRIBUTES = 7
FLAG_X = 0x0002

TRAILER_MAGIC = b"#NoxEL12"


def package_path(path):
    return b"PackFilePath=" + path.encode() + b"\n"


def cannot_create(staging):
    return b"Cannot create the staging file " + staging.encode() + b"!\n"


def cannot_write(staging):
    return b"Cannot write the staging file " + staging.encode() + b"!\n"


def main_road(program, checked=True, end=SET_FAIL):
    """A run of PROGRAM with an accepted package up to the variable write."""
    return BANNER + package_path(program) + (FINDING if checked else b"") + COPYING + end


def own_record(package):
    """The first "$OFFSET$" record of the file: the program's own."""
    at = package.find(b"$OFFSET$")
    if at < 0 or at + 24 > len(package):
        raise ValueError("the file holds no Place_Offset record")
    return package[at:at + 24]


def image_offset(package):
    return struct.unpack_from("<I", own_record(package), 8)[0]


def wrapped_image(program, image):
    """The staging file of a named image: the program's own record with
    ImageOffset 24, the image, and a trailer whose last byte is the sum of
    its first 31."""
    record = bytearray(own_record(program))
    struct.pack_into("<I", record, 8, 24)
    trailer = bytearray(32)
    trailer[0:8] = TRAILER_MAGIC
    trailer[8] = 0x01
    trailer[9] = 0x20
    struct.pack_into("<I", trailer, 10, 24)
    trailer[31] = sum(trailer[:31]) & 0xFF
    return bytes(record) + image + bytes(trailer)


# The variable's data for a DOS staging path: the real-firmware harness's.
flash_request = module("expect").flash_request
