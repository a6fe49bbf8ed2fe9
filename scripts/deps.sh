#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need, only those missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-5compat-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libeigen3-dev liblapack-dev liblapacke-dev libboost-dev libgeos-dev
  libgdal-dev gdal-bin libproj-dev proj-bin libgeographiclib-dev geographiclib-tools
  xvfb xauth libgl1-mesa-dri fonts-liberation fonts-liberation2
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
