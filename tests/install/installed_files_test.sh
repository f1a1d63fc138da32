#!/usr/bin/env bash
# installed_files_test.sh BUILD_DIR VERSION: installs the build under /usr of an empty root, as the
# Debian package does, and checks what desktops, software centres and man read from there.
set -euo pipefail
build="$1"
version="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/usr"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

desktop=("$usr"/share/applications/*.desktop)
metainfo=("$usr"/share/metainfo/*.metainfo.xml)
[ ${#desktop[@]} -eq 1 ] && [ -f "${desktop[0]}" ] || fail "not one desktop entry: ${desktop[*]}"
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "not one metainfo file: ${metainfo[*]}"
id="$(basename "${desktop[0]}" .desktop)"
[ "$(basename "${metainfo[0]}" .metainfo.xml)" = "$id" ] || fail "metainfo not named $id"

# Hints are advice (the menu entry sits in System and Utility on purpose); anything else fails.
out="$(desktop-file-validate "${desktop[0]}" 2>&1)" || fail "desktop-file-validate: $out"
grep -v ': hint: ' <<<"$out" | grep . && fail "desktop-file-validate complains"
# AppStream's validators, strict: every issue fails but pedantic hints and the one warning
# accepted, url-homepage-missing, since the project has no web site of its own to name yet.
# AppStream before 1.0 (Debian 12's) does not know the developer block of 1.0 and reports it as
# an unknown tag; there, that is accepted too.
appstream_issues() {
    { appstreamcli "$@" --no-net --strict --format yaml 2>&1 || true; } | python3 -c '
import re, sys
report = sys.stdin.read()
validators = re.findall(r"^Validator: *(\S+)", report, re.M)
if not validators:
    print("no report from appstreamcli:\n" + report)
before_1_0 = all(int(v.split(".")[0]) < 1 for v in validators)
for issue in re.split(r"^- ", report, flags=re.M)[1:]:
    field = lambda name: (re.search(rf"^(?:  )?{name}: *(.*)$", issue, re.M) or [None, ""])[1]
    tag, severity, hint = field("tag"), field("severity"), field("hint")
    if severity == "pedantic" or tag == "url-homepage-missing":
        continue
    if before_1_0 and tag == "unknown-tag" and hint == "developer":
        continue
    print(f"{severity} {tag} {hint}".strip())
'
}
out="$(appstream_issues validate "${metainfo[0]}")"
[ -z "$out" ] || fail "appstreamcli validate: $out"
out="$(appstream_issues validate-tree "$root")"
[ -z "$out" ] || fail "appstreamcli validate-tree: $out"

# What the entry starts and shows must be installed, at every size a menu asks for.
exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "${desktop[0]}")"
[ -x "$usr/bin/$exec" ] || fail "Exec=$exec is not an installed program"
icon="$(sed -n 's/^Icon=//p' "${desktop[0]}")"
[ "$icon" = "$id" ] || fail "Icon=$icon, not the application id $id"
[ -s "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
for size in 48 128 256; do
    png="$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    dims="$(python3 -c 'import struct, sys
head = open(sys.argv[1], "rb").read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR"
print("%dx%d" % struct.unpack(">II", head[16:24]))' "$png" 2>&1)" || dims="unreadable"
    [ "$dims" = "${size}x${size}" ] || fail "$png: $dims, not ${size}x${size}"
done

# The manual page renders without a groff complaint and names this version.
man_page="$usr/share/man/man1/tarvok-scan.1.gz"
if [ -f "$man_page" ]; then
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man_page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man page warnings: $warnings"
    [[ "$(zcat "$man_page" | sed -n 1p)" == *"\"tarvok\\-scan $version\""* ]] ||
        fail "man page not of $version"
else
    fail "no manual page"
fi
grep -qF "<release version=\"$version\"" "${metainfo[0]}" || fail "metainfo has no release $version"
[[ "$(zcat "$usr/share/doc/tarvok-scan/changelog.gz" | sed -n 1p)" == "tarvok-scan ($version) "* ]] ||
    fail "changelog does not start at $version"
[ -s "$usr/share/doc/tarvok-scan/copyright" ] || fail "no copyright file"

[ $failures -eq 0 ] || exit 1
echo "installed files of $id $version: valid"
