#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, when something is missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libgtk2.0-dev libgtest-dev libgmock-dev libbenchmark-dev
          xvfb xauth xdotool imagemagick clang libclang-rt-dev sdcc srecord binutils)
if [[ "${1:-}" == "--run-only" ]]; then
  packages=(build-essential cmake pkg-config libgtk2.0-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
