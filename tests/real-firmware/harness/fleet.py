"""The Ansible role of ansible/ driving three guests over SSH on loopback,
as a configuration-management engine drives a fleet: an OVMF guest that is
staged and restarted, a SeaBIOS guest whose run fails at the SMI (no
handler), and a guest without an information block that is skipped. A
dry run before touches nothing. The
reports and the summary the play writes on the controller are checked
against what the guests' FAT disks and OVMF's variables file hold, read on
the host; a second play finds the OVMF guest staged already and reports it
unchanged.

The guests boot the harness's kernel with an initramfs that adds dropbear
(Debian's, with its shared libraries), a host key made here and the public
half of a client key made here, both new for every run and kept in the
work folder. QEMU forwards a loopback port to each guest's SSH server
(user-mode networking with restrict=on: nothing leaves the guest) and
lets the guests restart (no -no-reboot): the restart boots the same
initramfs again."""

import hashlib
import json
import os
import shutil
import socket
import subprocess
import time

from . import common, env as envmod, expect, fatdisk, firmware, initramfs, kernel, ovmfvars

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
ANSIBLE = os.path.join(SOURCE, "ansible")
DROPBEAR = "/usr/sbin/dropbear"
SSH_TIMEOUT = 240.0
PLAY_TIMEOUT = 900.0
STOP_TIMEOUT = 60.0
PROGRAM = common.PROGRAM
STAGING = common.STAGING
STAGING_PATH = STAGING.split(":", 1)[1]

# name, firmware, whether a block is planted; the play's order (batches of
# one host): the failing guest first, so the others show the play goes on.
GUESTS = [("seabios", "seabios", True), ("ovmf", "ovmf", True), ("noblock", "seabios", False)]


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def _libraries(program):
    """The shared libraries and the loader a dynamic program needs, as
    (path in the guest, path on the host)."""
    r = subprocess.run(["ldd", program], capture_output=True, text=True, check=True)
    found = []
    for line in r.stdout.splitlines():
        words = line.split()
        path = words[2] if "=>" in words and len(words) > 2 else words[0]
        if path.startswith("/"):
            found.append((path.lstrip("/"), os.path.realpath(path)))
    return found


def _keys(folder):
    """A client key pair (OpenSSH) and a host key (dropbear); returns the
    client's private key, its public line and the host's public line."""
    os.makedirs(folder)
    client = os.path.join(folder, "client_key")
    subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "tolvex-fleet", "-f", client], check=True)
    host = os.path.join(folder, "host_key")
    subprocess.run(["dropbearkey", "-t", "ed25519", "-f", host], check=True, capture_output=True)
    r = subprocess.run(["dropbearkey", "-y", "-f", host], check=True, capture_output=True, text=True)
    host_line = next(line for line in r.stdout.splitlines() if line.startswith("ssh-ed25519 "))
    return client, _read(client + ".pub"), host_line, _read(host)


def _initrd(env, path, client_public, host_key):
    vmlinuz, modules, version = kernel.fetch(env.cache, envmod.log)
    extra = {"usr/sbin/dropbear": (_read(DROPBEAR), 0o755),
             "etc/dropbear/host_key": (host_key, 0o600),
             "root/.ssh/authorized_keys": (client_public, 0o600),
             "etc/passwd": (b"root:x:0:0:root:/root:/bin/sh\n", 0o644),
             "etc/group": (b"root:x:0:\n", 0o644),
             "etc/shells": (b"/bin/sh\n", 0o644)}
    for inside, host in _libraries(DROPBEAR):
        extra[inside] = (_read(host), 0o755)
    initramfs.build(path, envmod.BUSYBOX, env.tolvex_linux, modules, version, env.work, extra=extra)


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Guest:
    """One guest running in the background for the play's length."""

    def __init__(self, env, name, kind, planted, initrd, ssh_base):
        self.name = name
        self.kind = kind
        self.port = _free_port()
        self.disk = env.path("fleet-%s.img" % name)
        fatdisk.make(self.disk, {})
        net = ["-netdev", "user,id=net0,restrict=on,hostfwd=tcp:127.0.0.1:%d-:22" % self.port,
               "-device", "virtio-net-pci,netdev=net0,romfile="]
        self.vars = None
        if kind == "ovmf":
            self.vars = env.path("fleet-%s-vars.fd" % name)
            firmware.fresh_ovmf_vars(self.vars)
            argv = env.qemu_q35(self.disk, self.vars, "fleet", extra=net, relaxed=False)
        else:
            argv = env.qemu_pc(self.disk, "fleet", bios=None if planted else firmware.SEABIOS, extra=net,
                               relaxed=False)
        argv[argv.index("-initrd") + 1] = initrd
        argv[argv.index("-m") + 1] = "512"
        self.argv = argv + ["-serial", "file:" + env.path("fleet-%s.console" % name)]
        self.ssh = ssh_base + ["-p", str(self.port), "root@127.0.0.1"]
        self.proc = None
        self.started = None
        self.ssh_after = None

    def start(self, log):
        self.started = time.monotonic()
        self.proc = subprocess.Popen(self.argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                     start_new_session=True)

    def command(self, line, timeout=60):
        return subprocess.run(self.ssh + [line], capture_output=True, text=True, timeout=timeout)

    def wait_ssh(self, deadline):
        while time.monotonic() < deadline and self.proc.poll() is None:
            try:
                if self.command("true", timeout=15).returncode == 0:
                    self.ssh_after = time.monotonic() - self.started
                    return True
            except subprocess.TimeoutExpired:
                pass
            time.sleep(1)
        return False

    def stop(self):
        """Powers the guest off (its first process unmounts the FAT disk);
        True when QEMU ended by itself."""
        if self.proc is None or self.proc.poll() is not None:
            return self.proc is not None
        try:
            self.command("poweroff", timeout=20)
        except subprocess.TimeoutExpired:
            pass
        try:
            self.proc.wait(timeout=STOP_TIMEOUT)
            return True
        except subprocess.TimeoutExpired:
            self.kill()
            return False

    def kill(self):
        if self.proc is not None and self.proc.poll() is None:
            os.killpg(self.proc.pid, 9)
            self.proc.wait()


def _inventory(path, guests, client_key, known_hosts, package):
    hosts = {g.name: {"ansible_port": g.port} for g in guests}
    inventory = {"tolvex": {"hosts": hosts, "vars": {
        "ansible_host": "127.0.0.1",
        "ansible_user": "root",
        "ansible_ssh_private_key_file": client_key,
        "ansible_ssh_common_args": "-o UserKnownHostsFile=%s -o StrictHostKeyChecking=yes" % known_hosts,
        "ansible_ssh_use_tty": False,
        "tolvex_package": package,
        "tolvex_model": firmware.Block.model,
        "tolvex_version": "%d.%d" % (firmware.Block.major, 10),
        "tolvex_drive": "/mnt/c",
        "tolvex_program": PROGRAM,
        "tolvex_linux": "/bin/tolvex-linux",
        "tolvex_restart_timeout": 300}}}
    with open(path, "w") as f:
        json.dump(inventory, f, indent=2)  # JSON is YAML


def _ansible_env(folder):
    return dict(os.environ, ANSIBLE_HOME=os.path.join(folder, "ansible-home"),
                ANSIBLE_LOCAL_TEMP=os.path.join(folder, "ansible-tmp"),
                ANSIBLE_SSH_CONTROL_PATH_DIR=os.path.join(folder, "cp"),
                ANSIBLE_NOCOLOR="1", ANSIBLE_FORCE_COLOR="0", ANSIBLE_RETRY_FILES_ENABLED="0",
                ANSIBLE_PYTHON_INTERPRETER="auto_silent", ANSIBLE_FORKS="3", PY_COLORS="0")


def _play(env, c, folder, inventory, reports, name, dry_run=False):
    start = time.monotonic()
    r = subprocess.run(["ansible-playbook", "-i", inventory, os.path.join(ANSIBLE, "playbook.yml"),
                        "-e", "tolvex_batch=1", "-e", "tolvex_report_dir=" + reports,
                        "-e", "tolvex_dry_run=%s" % ("true" if dry_run else "false")],
                       capture_output=True, text=True, env=_ansible_env(folder), timeout=PLAY_TIMEOUT, cwd=folder)
    seconds = time.monotonic() - start
    log = env.path("fleet-%s.log" % name.replace(" ", "-"))
    with open(log, "w") as f:
        f.write(r.stdout + r.stderr)
    print("      %s: %.1f s, log in %s" % (name, seconds, log), flush=True)
    if dry_run:
        c.equal("%s: ansible-playbook ends with status 0" % name, r.returncode, 0)
    else:
        # The summary's last task fails the play: the SeaBIOS guest failed.
        c.equal("%s: ansible-playbook ends with status 2 (a host failed, judged at the end)" % name, r.returncode, 2)
        c.check("%s: the failure is the summary's judgement, after every host" % name,
                "Not staged on seabios: see " + reports in r.stdout, r.stdout[-2000:])
    found = {}
    for host in [g for g, _, _ in GUESTS] + ["summary"]:
        path = os.path.join(reports, host + ".json")
        try:
            found[host] = json.loads(_read(path))
        except (OSError, ValueError) as e:
            c.check("%s: %s.json on the controller" % (name, host), False, str(e))
            found[host] = {}
    return found


def _summary(c, name, summary, ovmf_outcome):
    want = {"seabios": "failed", "ovmf": ovmf_outcome, "noblock": "skipped"}
    c.equal(name + ": summary: each host's outcome",
            {h: v.get("outcome") for h, v in summary.get("hosts", {}).items()}, want)
    counts = {}
    for outcome in want.values():
        counts[outcome] = counts.get(outcome, 0) + 1
    c.equal(name + ": summary: counts", summary.get("counts"), counts)
    c.equal(name + ": summary: failed hosts", summary.get("failed"), ["seabios"])


def _live_records(vars_file):
    found = ovmfvars.decode(_read(vars_file))
    mine = [v for v in found if v.name == expect.REQUEST_NAME and v.guid == expect.REQUEST_GUID]
    return [v for v in mine if v.live], len(mine)


def _dry_run(env, c, guests, reports):
    summary = reports["summary"]
    c.equal("dry run: each host's outcome and reason",
            {h: (v.get("outcome"), v.get("reason")) for h, v in summary.get("hosts", {}).items()},
            {"seabios": ("dry_run", "would stage 2.10 over P2.07B"), "ovmf": ("dry_run", "would stage 2.10 over P2.07B"),
             "noblock": ("skipped", "no information block: no \"$CN1368$\" block with a valid checksum in E0000h-FFFFFh")})
    c.equal("dry run: no host failed", summary.get("failed"), [])
    c.equal("dry run: no run on any host", [reports[g.name].get("run") for g in guests], [None] * len(guests))
    for g in guests:
        c.equal("%s: the guest flushed its disk" % g.name, g.command("sync").returncode, 0)
        c.equal("dry run: %s: nothing copied or staged on its disk" % g.name, fatdisk.names(g.disk, ""), [])
    ovmf = next(g for g in guests if g.name == "ovmf")
    c.equal("dry run: no flash request record in OVMF's variables", _live_records(ovmf.vars), ([], 0))


def _first_play(env, c, guests, reports, package_sha):
    by = {g.name: g for g in guests}
    want_request = expect.flash_request(STAGING, env.image_offset)

    ovmf = reports["ovmf"]
    c.equal("ovmf: outcome staged", (ovmf.get("outcome"), ovmf.get("reason")), ("staged", "staged " + STAGING))
    run = ovmf.get("run") or {}
    c.equal("ovmf: run --report: ended, status, changed",
            (run.get("ended"), run.get("status"), run.get("changed")), ("exit", 0, True))
    c.equal("ovmf: run --report: the request set through efivarfs",
            [(v.get("name"), v.get("guid"), v.get("attributes"), v.get("size")) for v in run.get("variables_set", [])],
            [(expect.REQUEST_NAME, expect.REQUEST_GUID, expect.REQUEST_ATTRIBUTES, len(want_request))])
    ids = ovmf.get("boot_ids") or []
    c.check("ovmf: restarted, a new boot_id after the restart: %s" % ids,
            ovmf.get("restarted") is True and len(ids) == 2 and ids[0] != ids[1] and all(ids))
    result = ovmf.get("result") or {}
    # OVMF leaves the request alone: after the restart it is still pending.
    c.equal("ovmf: result after the restart: not applied yet (status 4)",
            (result.get("verdict"), result.get("status"), result.get("request_present")),
            ("not_applied_yet", 4, True))
    c.equal("ovmf: result: the staging file's size and SHA-256 are the package's",
            (result.get("staging_file_size"), result.get("staging_file_sha256")),
            (len(env.package_bytes), package_sha))
    c.equal("ovmf: probe: no flash request before the run", ovmf.get("probe", {}).get("flash_request"), None)

    seabios = reports["seabios"]
    run = seabios.get("run") or {}
    c.equal("seabios: outcome failed at the variable write",
            (seabios.get("outcome"), seabios.get("reason")), ("failed", "the run ended with status 1: Set Varible Fail !!"))
    c.equal("seabios: run --report: ended, status, changed (DOSROM was written)",
            (run.get("ended"), run.get("status"), run.get("changed"), (run.get("staging_file") or {}).get("written")),
            ("exit", 1, True, True))
    c.equal("seabios: the tool's output in the report, \"\\n\\r\" line ends included",
            seabios.get("run_output", "").replace("\r\n", "\n"),
            expect.main_road_bytes(PROGRAM, fail_set=True).decode("latin-1").replace("\r\n", "\n"))
    c.equal("seabios: no restart, no result", (seabios.get("restarted"), seabios.get("boot_ids"), seabios.get("result")),
            (False, [], None))

    noblock = reports["noblock"]
    c.check("host: plain SeaBIOS holds no information block", b"$CN1368$" not in _read(firmware.SEABIOS))
    c.equal("noblock: skipped for want of an information block",
            (noblock.get("outcome"), noblock.get("probe", {}).get("information_block"), noblock.get("run")),
            ("skipped", None, None))
    c.check("noblock: the reason names the missing block", noblock.get("reason", "").startswith("no information block"),
            noblock.get("reason"))

    for g in guests:
        c.equal("%s: the guest flushed its disk" % g.name, g.command("sync").returncode, 0)
    for name in ("ovmf", "seabios"):
        disk = by[name].disk
        c.check("%s: the package copied by the play is on the FAT disk" % name,
                fatdisk.read(disk, PROGRAM.split(":", 1)[1], env.path("fleet-%s-package" % name)) == env.package_bytes)
        c.check("%s: DOSROM on the FAT disk is the package" % name,
                fatdisk.read(disk, STAGING_PATH, env.path("fleet-%s-DOSROM" % name)) == env.package_bytes)
    c.equal("noblock: nothing copied or staged on its disk", fatdisk.names(by["noblock"].disk, ""), [])
    live, records = _live_records(by["ovmf"].vars)
    c.equal("ovmf: the variables file holds one live request, attributes 7, the expected bytes",
            [(v.attributes, v.data) for v in live], [(expect.REQUEST_ATTRIBUTES, want_request)])
    return records, ids


def _second_play(env, c, guests, reports, records, ids):
    by = {g.name: g for g in guests}
    ovmf = reports["ovmf"]
    run = ovmf.get("run") or {}
    c.equal("ovmf, again: outcome unchanged", (ovmf.get("outcome"), ovmf.get("reason")),
            ("unchanged", "DOSROM and the flash request already hold this package"))
    c.equal("ovmf, again: run --skip-if-staged did not run the tool",
            (run.get("ended"), run.get("changed"), run.get("status"), run.get("variables_set")),
            ("already_staged", False, 0, []))
    c.equal("ovmf, again: what it found in place", run.get("already_staged"),
            {"file_in_place": True, "request_in_place": True, "file": "the package byte for byte",
             "request": "the bytes this run would set"})
    c.equal("ovmf, again: no restart", (ovmf.get("restarted"), ovmf.get("boot_ids")), (False, []))
    want = expect.flash_request(STAGING, env.image_offset)
    request = ovmf.get("probe", {}).get("flash_request") or {}
    c.equal("ovmf, again: probe --json decodes the pending request field by field",
            {k: request.get(k) for k in ("format", "flags", "request_size", "image_offset", "path", "hex")},
            {"format": 2, "flags": 0, "request_size": len(want) & 0xFF, "image_offset": env.image_offset,
             "path": STAGING_PATH, "hex": want.hex()})
    r = by["ovmf"].command("cat /proc/sys/kernel/random/boot_id")
    c.equal("ovmf, again: still the boot after the first play's restart", r.stdout.strip(), ids[-1] if ids else None)
    c.equal("seabios, again: fails at the variable write again", reports["seabios"].get("outcome"), "failed")
    c.equal("noblock, again: skipped", reports["noblock"].get("outcome"), "skipped")
    stopped = {g.name: g.stop() for g in guests}
    c.equal("every guest powered off when asked", stopped, {g.name: True for g in guests})
    live, after = _live_records(by["ovmf"].vars)
    c.equal("ovmf, again: no variable record written by the second play", after, records)
    c.equal("ovmf, again: the same live request", [v.data for v in live], [want])
    c.check("ovmf, again: DOSROM still the package",
            fatdisk.read(by["ovmf"].disk, STAGING_PATH, env.path("fleet-ovmf-DOSROM-2")) == env.package_bytes)


def fleet(env, c):
    missing = [p for p in ("ansible-playbook", "ssh", "ssh-keygen", "dropbearkey", DROPBEAR) if not shutil.which(p)]
    if not c.check("Ansible, the SSH client and dropbear are installed", not missing,
                   "missing %s: bash scripts/install-deps.sh installs them" % ", ".join(missing)):
        return
    folder = env.path("fleet")
    shutil.rmtree(folder, ignore_errors=True)
    client_key, client_public, host_line, host_key = _keys(os.path.join(folder, "ssh"))
    initrd = env.path("fleet-initrd.cpio")
    _initrd(env, initrd, client_public, host_key)
    known_hosts = os.path.join(folder, "ssh", "known_hosts")
    ssh_base = ["ssh", "-i", client_key, "-o", "UserKnownHostsFile=" + known_hosts, "-o", "StrictHostKeyChecking=yes",
                "-o", "BatchMode=yes", "-o", "ConnectTimeout=10"]
    guests = [Guest(env, name, kind, planted, initrd, ssh_base) for name, kind, planted in GUESTS]
    with open(known_hosts, "w") as f:
        for g in guests:
            f.write("[127.0.0.1]:%d %s\n" % (g.port, host_line))
    inventory = os.path.join(folder, "inventory.yml")
    _inventory(inventory, guests, client_key, known_hosts, env.package)

    lint_env = _ansible_env(folder)
    r = subprocess.run(["ansible-playbook", "--syntax-check", "-i", inventory, "playbook.yml"],
                       capture_output=True, text=True, cwd=ANSIBLE, env=lint_env)
    c.equal("ansible-playbook --syntax-check passes", (r.returncode, r.stderr.strip()), (0, ""))
    if shutil.which("ansible-lint"):
        r = subprocess.run(["ansible-lint", "--offline", "-q", "playbook.yml", "roles/tolvex"],
                           capture_output=True, text=True, cwd=ANSIBLE, env=lint_env)
        c.check("ansible-lint passes", r.returncode == 0, (r.stdout + r.stderr)[-2000:])

    package_sha = hashlib.sha256(env.package_bytes).hexdigest()
    with open(env.path("fleet-qemu.log"), "wb") as log:
        try:
            for g in guests:
                g.start(log)
            deadline = time.monotonic() + SSH_TIMEOUT
            for g in guests:
                c.check("%s answers SSH (%s)" % (g.name, "%.1f s after QEMU started" % g.ssh_after
                                                 if g.wait_ssh(deadline) else "not within %d s" % SSH_TIMEOUT),
                        g.ssh_after is not None)
            if any(g.ssh_after is None for g in guests):
                return
            dry = _play(env, c, folder, inventory, os.path.join(folder, "reports-0"), "dry run", dry_run=True)
            _dry_run(env, c, guests, dry)
            first = _play(env, c, folder, inventory, os.path.join(folder, "reports-1"), "first play")
            _summary(c, "first play", first["summary"], "staged")
            records, ids = _first_play(env, c, guests, first, package_sha)
            second = _play(env, c, folder, inventory, os.path.join(folder, "reports-2"), "second play")
            _summary(c, "second play", second["summary"], "unchanged")
            _second_play(env, c, guests, second, records, ids)
        finally:
            for g in guests:
                g.kill()


ALL = [
    ("fleet", "Ansible over SSH: OVMF staged and restarted, SeaBIOS failing at the SMI, no block skipped; "
              "a second play unchanged", fleet),
]
