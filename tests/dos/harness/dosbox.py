"""One headless DOSBox session: drives mounted from host folders or images,
a batch file that runs the commands and writes the last command's
ERRORLEVEL to C:\\STATUS.TXT, and a hard timeout."""

import os
import signal
import subprocess
import time

from . import batch

TIMEOUT = 60.0

CONF = """[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
[dos]
xms=false
ems=false
umb=false
[autoexec]
"""


class Result:
    def __init__(self):
        self.status = None      # the last command's ERRORLEVEL, None when not seen
        self.timed_out = False
        self.seconds = 0.0
        self.log = ""


def run(work, name, c_folder, commands, mounts=(), timeout=TIMEOUT):
    """Runs COMMANDS (batch lines) from a RUN.BAT on drive C: (C_FOLDER).
    mounts: extra DOSBox lines (mount, imgmount) run before the batch."""
    status_file = os.path.join(c_folder, "STATUS.TXT")
    if os.path.exists(status_file):
        os.unlink(status_file)
    lines = ["@ECHO OFF"] + list(commands) + batch.errorlevel_lines("C:\\STATUS.TXT")
    with open(os.path.join(c_folder, "RUN.BAT"), "wb") as f:
        f.write("\r\n".join(lines).encode() + b"\r\n")
    conf = os.path.join(work, name + ".dosbox.conf")
    with open(conf, "w") as f:
        f.write(CONF + "mount c \"%s\"\n" % c_folder + "".join(m + "\n" for m in mounts) +
                "c:\ncall RUN.BAT\nexit\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    result = Result()
    start = time.monotonic()
    with open(os.path.join(work, name + ".dosbox.log"), "wb") as log:
        proc = subprocess.Popen(["dosbox", "-conf", conf, "-noconsole"], stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, env=env, start_new_session=True, cwd=work)
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            result.timed_out = True
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
    result.seconds = time.monotonic() - start
    with open(os.path.join(work, name + ".dosbox.log"), "rb") as f:
        result.log = f.read().decode("latin-1")
    result.status = batch.read_status(status_file)
    return result
