#!/usr/bin/env bash
# package.sh: builds dist/tarvok-scan_<version>_<arch>.deb with CPack, from a Release build in
# build-package with Debian's hardening flags, and checks it with lintian (errors fail, the rest
# is shown). When a Windows build holds tarvok-scan.exe (WINDOWS_BUILD, default build-windows,
# made by scripts/build-windows.sh), it also brings its installer up to date there and copies it
# to dist/tarvok-scan-<version>-win64-setup.exe, and makes dist/tarvok-scan-<version>-win64.zip
# with the .exe, a README.txt and the copyright notice, to run without installing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --run --package
build="$root/build-package"
dist="$root/dist"
windows_build="${WINDOWS_BUILD:-$root/build-windows}"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
# The program and what is installed beside it; the tests are not part of the package.
cmake --build "$build" --parallel "$(nproc)" --target tarvok-scan tarvok_install_files

rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack" >/dev/null
debs=("$build"/cpack/*.deb)
[ -f "${debs[0]}" ] || { echo "CPack made no .deb" >&2; exit 1; }
mkdir -p "$dist"
deb="$dist/$(basename "${debs[0]}")"
cp "${debs[0]}" "$deb"
version="$(dpkg-deb --field "$deb" Version)"
echo "Built $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends | sed 's/^/  /'

echo "lintian:"
lintian --fail-on error --display-info "$deb" | sed 's/^/  /'
echo "  (no errors)"

exe="$windows_build/src/bin/gui/tarvok-scan.exe"
if [ ! -f "$exe" ]; then
    echo "No Windows build ($windows_build holds no tarvok-scan.exe): made the .deb alone."
    exit 0
fi
cmake --build "$windows_build" --target tarvok_installer
texts="$windows_build/packaging"
setup="$texts/tarvok-scan-$version-win64-setup.exe"
[ -f "$setup" ] || { echo "The Windows build made no $(basename "$setup")" >&2; exit 1; }
cp "$setup" "$dist/"
echo "Built $dist/$(basename "$setup") from $exe"

zip="$dist/tarvok-scan-$version-win64.zip"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/tarvok-scan.exe"
cp "$texts/README.txt" "$texts/copyright.txt" "$stage/"
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip tarvok-scan.exe README.txt copyright.txt)
echo "Built $zip from $exe"
