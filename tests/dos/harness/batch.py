"""DOS batch lines that hand a program's exit status to the host: the
command interpreter knows it only as ERRORLEVEL, tested with IF ERRORLEVEL n
(true for every status n or above)."""

import os
import re


def errorlevel_lines(target, label="EL"):
    """Batch lines that write "STATUS n" for the ERRORLEVEL n (0-255) of the
    command before them to TARGET; LABEL keeps two chains' labels apart."""
    lines = ["IF ERRORLEVEL %d GOTO %s%d" % (n, label, n) for n in range(255, 0, -1)]
    lines += ["ECHO STATUS 0 > %s" % target, "GOTO %sEND" % label]
    for n in range(1, 256):
        lines += [":%s%d" % (label, n), "ECHO STATUS %d > %s" % (n, target), "GOTO %sEND" % label]
    return lines + [":%sEND" % label]


def read_status(path):
    """n from a file written by errorlevel_lines, None when absent."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        m = re.search(rb"STATUS (\d+)", f.read())
    return int(m.group(1)) if m else None
