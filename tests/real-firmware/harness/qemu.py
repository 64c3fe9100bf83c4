"""One QEMU guest: serial console on stdio, QMP on a socket, a hard timeout.

The guest's /init prints marker lines on the serial console:
    @@tvx begin TAG            a step starts
    @@tvx end TAG STATUS       a step ended with STATUS
    @@tvx wait TAG             the guest waits for one line on the console
    @@tvx done                 everything ran, the guest powers off
Handlers given for a wait TAG run on the host (they may use QMP while the
guest waits); then the harness answers with a line and the guest goes on.
"""

import json
import os
import re
import signal
import socket
import subprocess
import threading
import time

GUEST_TIMEOUT = 120.0
GREETING_TIMEOUT = 10.0
START_RETRY_WITHIN = 2.0

ANSI = re.compile(rb"\x1b\[[0-9;?=]*[A-Za-z]")


class QmpStartError(RuntimeError):
    """QEMU's monitor did not come up as it should; nothing of the guest ran."""


class Qmp:
    """A minimal QMP client: commands and the events seen so far."""

    def __init__(self, path, deadline):
        self.events = []
        self._replies = []
        self._cond = threading.Condition()
        self._sock = None
        while True:
            try:
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.connect(path)
                self._sock = s
                break
            except OSError:
                s.close()
                if time.monotonic() > deadline:
                    raise QmpStartError("QMP socket never came up")
                time.sleep(0.05)
        self._sock.settimeout(GREETING_TIMEOUT)
        self._file = self._sock.makefile("rb")
        try:
            line = self._file.readline()
        except OSError as e:
            raise QmpStartError("no QMP greeting: %s" % e)
        self._sock.settimeout(None)
        try:
            greeting = json.loads(line)
        except ValueError:
            greeting = None
        if not isinstance(greeting, dict) or "QMP" not in greeting:
            raise QmpStartError("no QMP greeting, got %r" % line[:200])
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        self.command("qmp_capabilities")

    def _read(self):
        for line in self._file:
            try:
                msg = json.loads(line)
            except ValueError:
                continue
            with self._cond:
                if "event" in msg:
                    self.events.append(msg)
                else:
                    self._replies.append(msg)
                self._cond.notify_all()
        with self._cond:
            self._replies.append(None)
            self._cond.notify_all()

    def command(self, name, **args):
        msg = {"execute": name}
        if args:
            msg["arguments"] = args
        with self._cond:
            self._sock.sendall(json.dumps(msg).encode() + b"\n")
            if not self._cond.wait_for(lambda: self._replies, timeout=30):
                raise RuntimeError("QMP: no reply to " + name)
            reply = self._replies.pop(0)
        if reply is None:
            raise RuntimeError("QMP: connection closed during " + name)
        if "error" in reply:
            raise RuntimeError("QMP %s: %s" % (name, reply["error"].get("desc")))
        return reply.get("return")

    def hmp(self, line):
        return self.command("human-monitor-command", **{"command-line": line})

    def pmemsave(self, address, size, path):
        self.command("pmemsave", val=address, size=size, filename=path)
        with open(path, "rb") as f:
            return f.read()

    def close(self):
        try:
            self._sock.close()
        except OSError:
            pass


class GuestResult:
    def __init__(self):
        self.console = b""          # everything the serial console printed
        self.steps = {}             # TAG -> (status, console text of the step)
        self.done = False           # the guest reached "@@tvx done"
        self.timed_out = False
        self.shutdown_reason = None  # from QMP's SHUTDOWN event
        self.exit_code = None
        self.seconds = 0.0
        self.handler_errors = []
        self.start_error = None     # QEMU's monitor failed before the guest ran

    def text(self):
        return ANSI.sub(b"", self.console).replace(b"\r", b"").decode("latin-1")

    def raw_step(self, tag):
        """(status, bytes) of a step as the console gave them, ANSI codes
        removed, CRs and blank lines kept."""
        if tag not in self.steps:
            return None, b""
        status, raw = self.steps[tag]
        return status, ANSI.sub(b"", raw)

    def step(self, tag):
        """(status, output) of a step; output without ANSI codes and CRs."""
        if tag not in self.steps:
            return None, ""
        status, raw = self.steps[tag]
        return status, ANSI.sub(b"", raw).replace(b"\r", b"").decode("latin-1")


def run_guest(argv, workdir, name, handlers=None, on_output=None, timeout=GUEST_TIMEOUT):
    """Boots one guest, drives it to its end and returns a GuestResult.

    argv is QEMU's command line without -serial, -qmp and -no-reboot.
    handlers maps a wait TAG to f(qmp, result); on_output is called with
    (qmp, process, console bytes) after every read, for guests that need a
    key at some point.

    A QEMU whose monitor fails at once, before the guest printed anything,
    is started once more: nothing of the guest ran, so nothing on its disks
    changed. The harness's log says so.
    """
    result = _boot(argv, workdir, name, handlers or {}, on_output, timeout)
    if result.start_error and not result.console and result.seconds < START_RETRY_WITHIN:
        print("[real-firmware] %s: QEMU's monitor failed at start (%s); starting it again"
              % (name, result.start_error), flush=True)
        result = _boot(argv, workdir, name, handlers or {}, on_output, timeout)
    return result


def _boot(argv, workdir, name, handlers, on_output, timeout):
    qmp_path = os.path.join(workdir, name + ".qmp")
    if os.path.exists(qmp_path):
        os.unlink(qmp_path)
    full = argv + ["-serial", "stdio", "-no-reboot",
                   "-qmp", "unix:%s,server=on,wait=off" % qmp_path]
    with open(os.path.join(workdir, name + ".cmdline"), "w") as f:
        f.write(" ".join(full) + "\n")
    stderr = open(os.path.join(workdir, name + ".stderr"), "wb")
    result = GuestResult()
    start = time.monotonic()
    deadline = start + timeout
    proc = subprocess.Popen(full, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=stderr, start_new_session=True)
    qmp = None
    try:
        qmp = Qmp(qmp_path, deadline)
        buf = b""
        step_starts = {}
        pos = 0
        reader = _Reader(proc.stdout)
        while True:
            chunk = reader.read(min(1.0, max(0.0, deadline - time.monotonic())))
            if chunk:
                buf += chunk
                result.console = buf
                # marker lines are parsed once each, in order
                while True:
                    nl = buf.find(b"\n", pos)
                    if nl < 0:
                        break
                    line = ANSI.sub(b"", buf[pos:nl]).strip(b"\r ")
                    m = re.search(rb"@@tvx (\w+)(?: (\S+))?(?: (-?\d+))?$", line)
                    if m:
                        kind, tag = m.group(1).decode(), (m.group(2) or b"").decode()
                        if kind == "begin":
                            step_starts[tag] = nl + 1
                        elif kind == "end":
                            # a step's output may end without a newline
                            # ("\n\r"): it runs up to the marker itself
                            marker = buf.rfind(b"@@tvx end", pos, nl)
                            out = buf[step_starts.get(tag, pos):marker if marker >= 0 else pos]
                            result.steps[tag] = (int(m.group(3)), out)
                        elif kind == "wait":
                            handler = handlers.get(tag)
                            if handler:
                                try:
                                    handler(qmp, result)
                                except Exception as e:  # reported as a failed check
                                    result.handler_errors.append("%s: %s" % (tag, e))
                            proc.stdin.write(b"go\n")
                            proc.stdin.flush()
                        elif kind == "done":
                            result.done = True
                    pos = nl + 1
                if on_output:
                    on_output(qmp, proc, buf)
            if reader.eof and proc.poll() is not None:
                break
            if reader.eof:
                try:
                    proc.wait(timeout=max(0.1, deadline - time.monotonic()))
                except subprocess.TimeoutExpired:
                    pass
            if time.monotonic() > deadline:
                result.timed_out = True
                break
        time.sleep(0.05)  # let the reader thread collect the SHUTDOWN event
    except QmpStartError as e:
        result.start_error = "%s; QEMU's stderr: %s" % (e, _tail(stderr.name))
        result.handler_errors.append(result.start_error)
    except (RuntimeError, BrokenPipeError) as e:
        result.handler_errors.append(str(e))
    finally:
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGKILL)
        proc.wait()
        if qmp:
            for ev in qmp.events:
                if ev.get("event") == "SHUTDOWN":
                    result.shutdown_reason = ev.get("data", {}).get("reason")
            qmp.close()
        stderr.close()
    result.exit_code = proc.returncode
    result.seconds = time.monotonic() - start
    with open(os.path.join(workdir, name + ".console"), "wb") as f:
        f.write(result.console)
    return result


def _tail(path, size=300):
    with open(path, "rb") as f:
        text = f.read()[-size:].decode("latin-1").strip()
    return repr(text) if text else "nothing"


class _Reader:
    """Reads a pipe on a thread so that the main loop can time out."""

    def __init__(self, pipe):
        self._pipe = pipe
        self._chunks = []
        self._cond = threading.Condition()
        self.eof = False
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        while True:
            data = os.read(self._pipe.fileno(), 65536)
            with self._cond:
                if not data:
                    self.eof = True
                else:
                    self._chunks.append(data)
                self._cond.notify_all()
            if not data:
                return

    def read(self, timeout):
        with self._cond:
            self._cond.wait_for(lambda: self._chunks or self.eof, timeout=timeout)
            data = b"".join(self._chunks)
            self._chunks.clear()
            return data
