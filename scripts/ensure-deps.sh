#!/usr/bin/env bash
# Installs the Debian 12 packages the station needs to build and test, only those missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-multimedia-dev pulseaudio pulseaudio-utils
  libsqlite3-dev sqlite3 libcups2-dev unixodbc-dev unixodbc libsqliteodbc
  libgtest-dev libgmock-dev libbenchmark-dev libzint-dev fonts-dejavu-core
  cups cups-client cups-daemon socat
  poppler-utils xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
