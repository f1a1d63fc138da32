#!/usr/bin/env bash
# shipped_program_test.sh EXE OBJCOPY OBJDUMP: the program as the zip and the installer ship it.
# Its one icon is named GLFW_ICON, the name GLFW gives its windows' title bar and task bar icon
# from (a numbered icon leaves them the system's generic one); its version block carries a
# copyright line; it is stripped, no debug data and no symbols, and its link to the debug data
# names EXE.debug beside it, whose checksum it matches and which holds the debug sections.
set -euo pipefail
exe="$1"
objcopy="$2"
objdump="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

wrestool --list --type=14 "$exe" >"$work/icons"
[ "$(wc -l <"$work/icons")" -eq 1 ] && grep -q -- "--name='GLFW_ICON' " "$work/icons" ||
    fail "expected one icon group, GLFW_ICON: $(cat "$work/icons")"

wrestool --extract --raw --type=16 --name=1 "$exe" >"$work/version"
copyright="$(python3 - "$work/version" <<'PY'
import re, sys
# The version block's keys and values are UTF-16 strings, each ended by a NUL and padded to
# four bytes with more.
text = open(sys.argv[1], "rb").read().decode("utf-16-le", errors="replace")
found = re.search("LegalCopyright\x00+([^\x00]+)\x00", text)
print(found.group(1) if found else "")
PY
)"
[[ "$copyright" == "Copyright "* ]] || fail "LegalCopyright is '$copyright'"

sections="$("$objdump" --section-headers "$exe")"
debug="$(grep ' \.debug_' <<<"$sections" || true)"
[ -z "$debug" ] || fail "debug sections shipped: $debug"
"$objdump" --syms "$exe" | grep -qx 'no symbols' || fail "the symbol table is shipped"
grep -q ' \.gnu_debuglink ' <<<"$sections" || fail "no link to the debug data"
"$objcopy" --dump-section .gnu_debuglink="$work/link" "$exe" "$work/copy.exe" 2>/dev/null ||
    : >"$work/link"
python3 - "$work/link" "$exe.debug" <<'PY' || fail "the link does not lead to $exe.debug"
import os, struct, sys, zlib
link = open(sys.argv[1], "rb").read()
if len(link) < 8:
    sys.exit("no link")
name = link[:link.index(b"\0")].decode()
crc, = struct.unpack("<I", link[-4:])
debug = sys.argv[2]
if name != os.path.basename(debug) or crc != zlib.crc32(open(debug, "rb").read()):
    sys.exit(f"link names {name} with checksum {crc:#x}")
PY
"$objdump" --section-headers "$exe.debug" | grep -q ' \.debug_info ' ||
    fail "$exe.debug holds no debug data"

[ $failures -eq 0 ] || exit 1
echo "PASS: icon GLFW_ICON, $copyright, stripped, debug data in $(basename "$exe").debug"
