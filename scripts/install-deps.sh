#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Quillwright needs.
# Packages already installed are skipped; nothing is downloaded when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev qt6-l10n-tools libgl-dev
  libsqlcipher-dev sqlcipher libssl-dev zlib1g-dev
  libxss-dev
  libpq-dev postgresql-15 postgresql-client-15
  qtkeychain-qt6-dev
  libreoffice-dev libpoppler-cpp-dev
  libcups2-dev cups cups-client cups-bsd
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  xvfb xauth xdg-utils poppler-utils
  fonts-dejavu-core fonts-liberation2
  librsvg2-bin desktop-file-utils appstream lintian file fakeroot
)

# The office suite: the ordinary packages on a desktop, the ones without a user interface elsewhere.
# Either variant serves; one already installed is kept.
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
if ! have libreoffice-calc && ! have libreoffice-calc-nogui; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    packages+=(libreoffice-calc libreoffice-writer)
  else
    packages+=(libreoffice-calc-nogui libreoffice-writer-nogui)
  fi
fi
if ! have libreoffice-writer && ! have libreoffice-writer-nogui; then
  if have libreoffice-calc; then packages+=(libreoffice-writer); else packages+=(libreoffice-writer-nogui); fi
fi

missing=()
for p in "${packages[@]}"; do
  have "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All required packages are installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
