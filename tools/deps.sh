#!/usr/bin/env bash
# Installs the Debian packages Trevio needs to build, run and test, when missing
# (Qt's own translations for its dialogs in the German interface; FFTW only for
# the transform benchmark to compare with; nothing else links it; strace for
# the tests that stop a second program at its rename; lld, which links the
# many test programs faster than the default linker).
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev zlib1g-dev libsqlite3-dev
          qt6-translations-l10n libgtest-dev libgmock-dev googletest libbenchmark-dev libfftw3-dev clang libclang-rt-dev lld xvfb xauth strace)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
