#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (the third line:
# the QEMU guests of tests/real-firmware and tests/dos; the fourth: the SSH
# server in the fleet guests and the client; the last: clang for fuzzing,
# the DOS program's linker and 32-bit headers, the emulators of tests/dos),
# only those that are missing. Ansible goes without its recommends (they
# pull about 500 MB of collections the role does not use).
set -euo pipefail
packages=(cmake g++ make pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          libtomlplusplus-dev libcli11-dev nlohmann-json3-dev nettle-dev acpica-tools efivar dpkg-dev
          python3 qemu-system-x86 ovmf seabios busybox-static dosfstools mtools cpio kmod
          dropbear-bin openssh-client
          clang clang-format libclang-rt-14-dev lld lib32stdc++-12-dev libc6-dev-i386 dosbox bochs bochsbios vgabios)
without_recommends=(ansible-core ansible-lint)
missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing_packages < <(missing "${packages[@]}")
mapfile -t missing_lean < <(missing "${without_recommends[@]}")
if [ ${#missing_packages[@]} -gt 0 ] || [ ${#missing_lean[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  if [ ${#missing_packages[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing_packages[@]}"
  fi
  if [ ${#missing_lean[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing_lean[@]}"
  fi
fi
