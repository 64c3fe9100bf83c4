#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (the third line:
# the QEMU guests of tests/real-firmware and tests/dos; the last: clang for
# fuzzing, the DOS program's linker and 32-bit headers, the emulators of
# tests/dos), only those that are missing.
set -euo pipefail
packages=(cmake g++ make pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          libtomlplusplus-dev libcli11-dev nlohmann-json3-dev acpica-tools efivar dpkg-dev
          python3 qemu-system-x86 ovmf seabios busybox-static dosfstools mtools cpio kmod
          clang libclang-rt-14-dev lld lib32stdc++-12-dev libc6-dev-i386 dosbox bochs bochsbios vgabios)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
