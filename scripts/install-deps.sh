#!/usr/bin/env bash
# Installs every Debian package the project needs that is not installed yet (root or sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  libimgui-dev libglfw3-dev libgl-dev libgl1-mesa-dri libgtk-3-dev libfontconfig-dev
  libgtest-dev googletest libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-material-design-icons-iconfont fonts-wqy-microhei fonts-thai-tlwg fonts-lohit-deva fonts-symbola
  libfreetype-dev
  xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils
  ncdu gdu coreutils findutils util-linux python3 bc time
  librsvg2-bin desktop-file-utils appstream man-db lintian file
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
