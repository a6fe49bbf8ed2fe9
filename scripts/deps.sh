#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need, only those missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-5compat-dev libgl-dev
  qt6-tools-dev qhelpgenerator-qt5 assistant-qt6 qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libeigen3-dev liblapack-dev liblapacke-dev libboost-dev libboost-graph-dev libgeos-dev
  libgdal-dev gdal-bin shapelib python3-dbf python3-pyshp libproj-dev proj-bin libgeographiclib-dev geographiclib-tools
  xvfb xauth libgl1-mesa-dri fonts-liberation fonts-liberation2 locales poppler-utils
  clang lld libclang-rt-14-dev libomp-14-dev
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
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# The tests also run number parsing and the options editor under a locale with a
# decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ] && [ -f /etc/locale.gen ]; then
    sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi
