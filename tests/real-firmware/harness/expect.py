"""What a run must give, worked out here from the package's bytes and the
published formats, not by asking the tool."""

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


def main_road_bytes(program, fail_set=False):
    """The console bytes of a run of PROGRAM with an own package that is
    accepted, up to the variable write, on a console without colour: the
    banner and the variable's outcome end in "\\n\\r", the others in "\\n"."""
    return (BANNER + "\n\r" + "PackFilePath=" + program + "\n" + "Finding model name...\n" +
            "Copying file... please wait.\n" +
            ("Set Varible Fail !!\n\r" if fail_set else "Set Varible Successfully !!\n\r")).encode("latin-1")
