"""Reads the variables out of a copy of OVMF's variables file on the host.

The file starts with a firmware volume header ("_FVH" at offset 40, its
length at 48), followed by the variable store: a 28-byte store header (the
authenticated-variable GUID, size, format 5Ah, state FEh), then the
records, each 4-byte aligned: a 60-byte header (start marker 55AAh, state,
attributes, monotonic count, time stamp, key index, name size, data size,
vendor GUID), the UCS-2 name, the data right after it, then padding to the
next multiple of 4.
"""

import struct
import sys
import uuid

AUTHENTICATED_STORE = uuid.UUID("aaf32c78-947b-439a-a180-2e144ec37792")
START_ID = 0x55AA
STATE_LIVE = 0x3F
HEADER_SIZE = 60


class Variable:
    def __init__(self, offset, state, attributes, name, guid, data):
        self.offset = offset
        self.state = state
        self.attributes = attributes
        self.name = name
        self.guid = guid
        self.data = data

    @property
    def live(self):
        return self.state == STATE_LIVE

    def __repr__(self):
        return "%s-%s state %02Xh attributes %Xh, %d bytes at %Xh" % (
            self.name, self.guid, self.state, self.attributes, len(self.data), self.offset)


def _align4(n):
    return (n + 3) & ~3


def decode(image):
    """Every record of the store, live or not, in file order."""
    if image[40:44] != b"_FVH":
        raise ValueError("no firmware volume header")
    fv_length, = struct.unpack_from("<Q", image, 32)
    header_length, = struct.unpack_from("<H", image, 48)
    if fv_length > len(image) or header_length < 56 or header_length >= fv_length:
        raise ValueError("firmware volume header: length %Xh, header %Xh" % (fv_length, header_length))
    store = header_length
    guid = uuid.UUID(bytes_le=bytes(image[store:store + 16]))
    size, fmt, state = struct.unpack_from("<IBB", image, store + 16)
    if guid != AUTHENTICATED_STORE:
        raise ValueError("variable store GUID %s" % guid)
    if fmt != 0x5A or state != 0xFE or store + size > fv_length:
        raise ValueError("variable store header: size %Xh format %02Xh state %02Xh" % (size, fmt, state))
    end = store + size
    at = _align4(store + 28)
    found = []
    while at + HEADER_SIZE <= end:
        start_id, var_state, _, attributes = struct.unpack_from("<HBBI", image, at)
        if start_id != START_ID:
            break
        name_size, data_size = struct.unpack_from("<II", image, at + 36)
        vendor = uuid.UUID(bytes_le=bytes(image[at + 44:at + 60]))
        name_at = at + HEADER_SIZE
        data_at = name_at + name_size
        if name_size % 2 or data_at + data_size > end:
            raise ValueError("record at %Xh: name size %d, data size %d" % (at, name_size, data_size))
        raw_name = image[name_at:name_at + name_size]
        name = raw_name.decode("utf-16-le").split("\0")[0]
        found.append(Variable(at, var_state, attributes, name, str(vendor),
                              bytes(image[data_at:data_at + data_size])))
        at = _align4(data_at + data_size)
    return found


def mark_deleted(path, name, guid):
    """Marks the live records of a variable deleted, as the firmware does
    when it consumes it (the state's bit 1 cleared: 3Fh becomes 3Dh);
    returns how many."""
    with open(path, "r+b") as f:
        image = bytearray(f.read())
        marked = 0
        for v in decode(image):
            if v.live and v.name == name and v.guid == guid:
                image[v.offset + 2] = STATE_LIVE & ~0x02
                marked += 1
        f.seek(0)
        f.write(image)
    return marked


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        for v in decode(f.read()):
            print(v)
