#!/usr/bin/env bash
# install-deps.sh [ROLE...]: installs the Debian packages a role needs that are not installed yet
# (root or sudo), then fetches the toolkit's source packages the role builds, which our CMake
# builds, into .cache/debian-src in the checkout. Both steps do nothing when everything is
# already there. Roles add up; with none, --run:
#   --run      build the program and run it (scripts/run.sh): compilers, CMake, the libraries
#              it links, the fonts it embeds and the fonts it draws other scripts with
#   --test     what the test command adds (scripts/test.sh, with --run): GoogleTest, FUSE, an X
#              server and the tools that drive the real window, clang for the fuzz targets,
#              the validators of the installed files, the fonts the tests draw every script with
#   --windows  the Windows build and its tests (scripts/build-windows.sh, scripts/test-windows.sh):
#              the MinGW-w64 cross compiler, NSIS for the installer, ImageMagick for the icon,
#              wine to run the results, icoutils to read their resources, GoogleTest's sources,
#              and the sources of FreeType and HarfBuzz (Linux uses the system's libraries)
#   --package  what scripts/package.sh adds to --run: lintian
#   --bench    what the benchmark scripts add to --run and --test (scripts/bench-*.sh): the
#              peers they measure against (ncdu, gdu) and the tools that time them
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# ---- Binary packages, by role

# What every build of the program needs, on Linux and for Windows: the build tools, the
# icons drawn from packaging/icon.svg and the fonts built into the program.
BUILD_PACKAGES=(
  cmake ninja-build pkg-config dpkg-dev librsvg2-bin
  fonts-dejavu-core fonts-dejavu-extra fonts-material-design-icons-iconfont
)
RUN_PACKAGES=(
  "${BUILD_PACKAGES[@]}" build-essential
  libgl-dev libgl1-mesa-dri libgtk-3-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev
  libfribidi-dev
  # ATK and its AT-SPI bridge: the window's widgets as screen readers read them.
  libatk1.0-dev libatk-bridge2.0-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libxext-dev
  # GLFW's Wayland backend; libdecor draws the window's decorations where the desktop does not.
  libwayland-dev libxkbcommon-dev libdecor-0-0 libdecor-0-plugin-1-cairo
  # Drawn from at run time for names in CJK, Thai and Devanagari, as the .deb depends on them.
  fonts-wqy-microhei fonts-tlwg-loma fonts-lohit-deva
  # Open hands an entry to xdg-open, as the .deb recommends.
  xdg-utils
)
# Real-window tests: an X server of their own, input sent to it, screenshots compared.
# The desktop journey drags from a GTK window of its own and reads the clipboard back.
WINDOW_TEST_PACKAGES=(xvfb xdotool x11-utils x11-xserver-utils imagemagick python3
  python3-gi gir1.2-gtk-3.0 xclip)
# The Wayland test: a headless compositor and its screenshot tool.
WAYLAND_TEST_PACKAGES=(sway grim)
# The screen-reader tests: a session bus and the AT-SPI registry of their own, a client of the
# registry in Python, and a screen reader.
ACCESS_TEST_PACKAGES=(dbus at-spi2-core python3-pyatspi orca)
TEST_PACKAGES=(
  "${WINDOW_TEST_PACKAGES[@]}" "${WAYLAND_TEST_PACKAGES[@]}" "${ACCESS_TEST_PACKAGES[@]}"
  libgtest-dev
  libfuse3-dev fuse3 ntfs-3g
  clang libclang-rt-dev
  desktop-file-utils appstream man-db
  fonts-symbola
  # The shaping tests compare the program's layout with HarfBuzz's and FriBidi's own tools.
  libharfbuzz-bin libfribidi-bin
  # The file manager's call is tested on a session bus of the test's own.
  dbus-daemon
)
WINDOWS_PACKAGES=(
  "${BUILD_PACKAGES[@]}"
  g++-mingw-w64-x86-64-posix nsis imagemagick googletest
  wine wine64 icoutils "${WINDOW_TEST_PACKAGES[@]}" ntfs-3g fonts-wqy-microhei
)
PACKAGE_PACKAGES=(lintian)
BENCH_PACKAGES=(ncdu gdu bc time)

# ---- Source packages the build compiles

# Exact Debian source versions: apt checks each against the archive's signed index. The
# upstream part is checked again when CMake configures (toolkit/source_versions.cmake).
TOOLKIT_SOURCES=(imgui=1.90.1+ds-1 glfw3=3.4-3)
WINDOWS_SOURCES=(freetype=2.12.1+dfsg-5+deb12u4 harfbuzz=6.0.0+dfsg-3)
SOURCE_CACHE="$root/.cache/debian-src"
# The toolkit comes from Debian 13, FreeType for Windows from Debian 12: apt needs both suites'
# source indexes on either release.
SOURCE_SUITES=(bookworm trixie)

# ---- What the roles named add up to

PACKAGES=()
SOURCES=()
[ $# -gt 0 ] || set -- --run
for role in "$@"; do
  case "$role" in
    --run) PACKAGES+=("${RUN_PACKAGES[@]}") SOURCES+=("${TOOLKIT_SOURCES[@]}") ;;
    --test) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
    --windows)
      PACKAGES+=("${WINDOWS_PACKAGES[@]}")
      SOURCES+=("${TOOLKIT_SOURCES[@]}" "${WINDOWS_SOURCES[@]}")
      ;;
    --package) PACKAGES+=("${PACKAGE_PACKAGES[@]}") ;;
    --bench) PACKAGES+=("${BENCH_PACKAGES[@]}") ;;
    *)
      echo "unknown role '$role'; the roles are --run --test --windows --package --bench" >&2
      exit 2
      ;;
  esac
done
mapfile -t PACKAGES < <(printf '%s\n' "${PACKAGES[@]}" | sort -u)
mapfile -t SOURCES < <(printf '%s\n' "${SOURCES[@]}" | sort -u | sed '/^$/d')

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

# apt-get source needs a deb-src line for each suite. A machine that has none gets one in a file
# of its own per suite, pointing at the mirror its binary packages come from. Only a fetch asks
# for it.
ensure_source_entry() {
  local suite="$1" targets mirror own file
  targets="$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)')"
  grep -q "^deb-src $suite " <<<"$targets" && return 0
  own="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  mirror="$(awk -v suite="$suite" -v own="$own" '$1 == "deb" && $2 == suite { print $3; exit }
    $1 == "deb" && $2 == own && !fallback { fallback = $3 }
    END { if (fallback) print fallback }' <<<"$targets" | head -n 1)"
  # Debian 12's entry keeps the name it always had, so that machines set up before keep one.
  file=/etc/apt/sources.list.d/tarvok-scan-src.sources
  [ "$suite" = bookworm ] || file="/etc/apt/sources.list.d/tarvok-scan-$suite-src.sources"
  echo "Adding the $suite source packages to apt's sources"
  $SUDO tee "$file" >/dev/null <<EOF
Types: deb-src
URIs: ${mirror:-http://deb.debian.org/debian/}
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
}

fetch_sources() {
  local wanted=() spec suite
  for spec in "${SOURCES[@]}"; do
    [ -d "$(source_dir "$spec")" ] || wanted+=("$spec")
  done
  [ ${#wanted[@]} -eq 0 ] && return 0
  for suite in "${SOURCE_SUITES[@]}"; do ensure_source_entry "$suite"; done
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
