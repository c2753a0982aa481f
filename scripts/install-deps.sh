#!/usr/bin/env bash
# Installs what the build, the program and the tests need, from Debian's
# packages only. Safe to run again: it installs only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins
  libqt6network6 libqt6xml6 libqt6multimedia6
  libgl-dev libglx-dev libegl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  openssl ca-certificates tzdata locales
  libc-ares-dev
  xvfb xauth libx11-dev libxext-dev libxtst-dev x11-apps
  fonts-dejavu-core fonts-liberation fontconfig
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Run this script as root (or install them with apt-get)." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
