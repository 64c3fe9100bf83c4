"""Debian's current amd64 kernel, unpacked (not installed) into the cache,
and the few modules the guest loads."""

import glob
import os
import re
import shutil
import subprocess

# Everything the guest needs that the kernel has as modules.
MODULES = ["msr", "efivarfs", "fat", "vfat", "nls_cp437", "nls_ascii", "virtio", "virtio_ring",
           "virtio_pci_legacy_dev", "virtio_pci_modern_dev", "virtio_pci", "virtio_blk",
           "failover", "net_failover", "virtio_net"]


def _depends():
    r = subprocess.run(["apt-cache", "depends", "linux-image-amd64"], capture_output=True, text=True)
    for line in r.stdout.splitlines():
        m = re.match(r"\s*Depends:\s*(linux-image-[0-9][^\s]*-amd64)\s*$", line)
        if m:
            return m.group(1)
    return None


def resolve_package():
    """linux-image-<abi>-amd64 as the metapackage currently depends on it
    (after refreshing the package lists when they do not know it)."""
    package = _depends()
    if package is None:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True)
        package = _depends()
    if package is None:
        raise RuntimeError("linux-image-amd64 names no linux-image-<abi>-amd64")
    return package


def fetch(cache, log):
    """Returns (vmlinuz, modules folder, version); downloads only when the
    cache does not hold the package the metapackage names now."""
    package = resolve_package()
    root = os.path.join(cache, "kernel", package)
    stamp = os.path.join(root, ".unpacked")
    if not os.path.exists(stamp):
        shutil.rmtree(root, ignore_errors=True)
        dl = os.path.join(cache, "kernel", "download")
        os.makedirs(dl, exist_ok=True)
        for old in glob.glob(os.path.join(dl, "*.deb")):
            os.unlink(old)
        log("downloading " + package)
        r = subprocess.run(["apt-get", "download", "-q", package], cwd=dl, capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError("apt-get download %s:\n%s" % (package, r.stderr))
        debs = glob.glob(os.path.join(dl, package + "_*.deb"))
        if len(debs) != 1:
            raise RuntimeError("apt-get download left %d packages" % len(debs))
        os.makedirs(root)
        subprocess.run(["dpkg-deb", "-x", debs[0], root], check=True)
        os.unlink(debs[0])
        open(stamp, "w").close()
        for old in glob.glob(os.path.join(cache, "kernel", "linux-image-*")):
            if old != root:
                shutil.rmtree(old, ignore_errors=True)
    kernels = glob.glob(os.path.join(root, "boot", "vmlinuz-*"))
    if len(kernels) != 1:
        raise RuntimeError("expected one vmlinuz in " + root)
    version = os.path.basename(kernels[0])[len("vmlinuz-"):]
    return kernels[0], os.path.join(root, "lib", "modules", version), version


def stage_modules(modules_dir, version, dest_root):
    """Copies MODULES under dest_root/lib/modules/VERSION and runs depmod -b."""
    target = os.path.join(dest_root, "lib", "modules", version)
    for name in MODULES:
        found = glob.glob(os.path.join(modules_dir, "kernel", "**", name + ".ko*"), recursive=True)
        if len(found) != 1:
            raise RuntimeError("module %s: %d files in the kernel package" % (name, len(found)))
        rel = os.path.relpath(found[0], modules_dir)
        os.makedirs(os.path.dirname(os.path.join(target, rel)), exist_ok=True)
        shutil.copy2(found[0], os.path.join(target, rel))
    for meta in ("modules.order", "modules.builtin", "modules.builtin.modinfo"):
        src = os.path.join(modules_dir, meta)
        if os.path.exists(src):
            shutil.copy2(src, os.path.join(target, meta))
    subprocess.run(["depmod", "-b", dest_root, version], check=True)
