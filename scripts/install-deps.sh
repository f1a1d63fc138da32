#!/usr/bin/env bash
# Installs every Debian package the project needs that is not installed yet (root or sudo), then
# fetches the toolkit's source packages, which our CMake builds, into .cache/debian-src in the
# checkout. Both steps do nothing when everything is already there.
#   --windows  also what the Windows build and its tests need: the MinGW-w64 cross compiler,
#              NSIS for the installer, wine to run the results, icoutils to read their
#              resources, and FreeType's sources (Linux uses the system's library)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

PACKAGES=(
  build-essential cmake pkg-config ninja-build dpkg-dev
  libgl-dev libgl1-mesa-dri libgtk-3-dev libfontconfig-dev libfreetype-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libxext-dev
  libgtest-dev googletest libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-material-design-icons-iconfont fonts-wqy-microhei
  fonts-thai-tlwg fonts-lohit-deva fonts-symbola
  xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils
  xdg-utils dbus-daemon xclip python3-gi gir1.2-gtk-3.0
  ncdu gdu coreutils findutils util-linux python3 bc time ntfs-3g
  libfuse3-dev fuse3
  clang libclang-rt-dev
  librsvg2-bin desktop-file-utils appstream man-db lintian file
)

# Exact Debian source versions: apt checks each against the archive's signed index. The
# upstream part is checked again when CMake configures (toolkit/source_versions.cmake).
SOURCES=(imgui=1.86+ds-1 glfw3=3.3.8-1)
if [ "${1:-}" = --windows ]; then
  PACKAGES+=(g++-mingw-w64-x86-64-posix nsis wine wine64 icoutils)
  SOURCES+=(freetype=2.12.1+dfsg-5+deb12u4)
fi
SOURCE_CACHE="$root/.cache/debian-src"
SUITE=bookworm

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# Another apt run (an unattended upgrade, a second checkout's script) is waited for, not failed on.
APT=(apt-get -o DPkg::Lock::Timeout=600)

install_packages() {
  local installed missing=() pkg
  # One query for all: a query per package costs seconds on every run.
  installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)"
  for pkg in "${PACKAGES[@]}"; do
    grep -qx "$pkg install ok installed" <<<"$installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  $SUDO "${APT[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO "${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# "glfw3=3.3.8-1" unpacks as glfw3-3.3.8: the Debian revision and the epoch are not in the name.
source_dir() {
  local name="${1%%=*}" version="${1#*=}"
  version="${version#*:}"
  echo "$SOURCE_CACHE/$name-${version%-*}"
}

# apt-get source needs a deb-src line for the suite. A machine that has none gets one in a file
# of its own, pointing at the mirror its binary packages come from.
ensure_source_entry() {
  local targets mirror
  targets="$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)')"
  grep -q "^deb-src $SUITE " <<<"$targets" && return 0
  mirror="$(awk -v suite="$SUITE" '$1 == "deb" && $2 == suite { print $3; exit }' <<<"$targets")"
  echo "Adding the $SUITE source packages to apt's sources"
  $SUDO tee /etc/apt/sources.list.d/tarvok-scan-src.sources >/dev/null <<EOF
Types: deb-src
URIs: ${mirror:-http://deb.debian.org/debian/}
Suites: $SUITE
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
}

fetch_sources() {
  local wanted=() spec
  for spec in "${SOURCES[@]}"; do
    [ -d "$(source_dir "$spec")" ] || wanted+=("$spec")
  done
  [ ${#wanted[@]} -eq 0 ] && return 0
  ensure_source_entry
  $SUDO "${APT[@]}" update -qq
  echo "Fetching source packages: ${wanted[*]}"
  mkdir -p "$SOURCE_CACHE"
  # Fetched and unpacked beside the cache, then moved in whole: an interrupted run leaves no
  # half-unpacked tree that a later run would take as fetched.
  FETCH_DIR="$(mktemp -d "$SOURCE_CACHE/.fetch.XXXXXX")"
  trap 'rm -rf "$FETCH_DIR"' EXIT
  # Root downloads through apt's unprivileged sandbox user, which must be able to write here.
  [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1 && chown _apt "$FETCH_DIR"
  (cd "$FETCH_DIR" && apt-get source -qq --only-source "${wanted[@]}" >/dev/null)
  for spec in "${wanted[@]}"; do
    mv "$FETCH_DIR/$(basename "$(source_dir "$spec")")" "$(source_dir "$spec")"
  done
}

install_packages
fetch_sources
