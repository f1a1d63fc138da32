#!/usr/bin/env bash
# file_table_test.sh SCAN_BENCH_EXE: a volume's file table read end to end by the Windows
# program under wine. An NTFS image made by mkntfs and filled through ntfs-3g is mapped as the
# raw device X:: (what \\.\X: reads) and, mounted read-only through ntfs-3g, as the drive X:.
# The scan through the table must give the walk's totals and the very same export, byte for byte;
# the program must choose the table for the volume's root and for a folder of many entries, and
# the walk for a small one or where no device answers. WINEPREFIX must name a prepared prefix
# (scripts/test-windows.sh makes one). Exits 77 where FUSE, mkntfs or ntfs-3g are missing.
#
# Links are left out of the volume: wine shows those ntfs-3g makes as its own POSIX links, with
# lengths of their own, so the walk under wine cannot agree with Windows about them (the Linux
# tests hold the table's links against the lengths NTFS keeps).
set -euo pipefail
exe="$1"
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX must name a prepared prefix" >&2; exit 1; }
export WINEDEBUG=-all
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "no FUSE device (/dev/fuse)"
command -v ntfs-3g >/dev/null || skip "ntfs-3g is missing"
mkntfs="$(command -v mkntfs || echo /usr/sbin/mkntfs)"
[ -x "$mkntfs" ] || skip "mkntfs is missing"

work="$(mktemp -d "${TMPDIR:-/tmp}/tarvok-wine-table-XXXXXX")"
image="$work/volume.img"
mnt="$work/mnt"
devices="$WINEPREFIX/dosdevices"
mkdir -p "$mnt"
cleanup() {
    rm -f "$devices/x:" "$devices/x::"
    mountpoint -q "$mnt" && umount "$mnt"
    rm -rf "$work"
}
trap cleanup EXIT

truncate -s 48M "$image"
"$mkntfs" -F -q -Q -s 512 -c 4096 "$image" >/dev/null 2>&1
ntfs-3g -o rw,streams_interface=windows "$image" "$mnt" || skip "this machine cannot mount ntfs-3g"

echo "== a volume of names in several scripts, hard links, aliases, streams and sparse files"
python3 - "$mnt" <<'PY'
import os, sys
root = os.path.join(sys.argv[1], "data")
def file(path, size, fill=b"x"):
    with open(os.path.join(root, path), "wb") as f:
        f.write(fill * size)
for d in ["", "docs", "写真", "wide", "crowd", "Program Files", "void", ".git"]:
    os.makedirs(os.path.join(root, d), exist_ok=True)
file("docs/отчёт.pdf", 4000)
file("写真/ä.jpg", 3000)
file("😀 smile.txt", 1234)
file("Zeta.txt", 1000)
file("a,b.txt", 1000)
for i in range(600):
    file("wide/f%05d" % i, i * 37 % 3001)
file("crowd/member", 3000)
for i in range(40):
    os.link(os.path.join(root, "crowd/member"),
            os.path.join(root, "crowd/hard-link-with-a-rather-long-name-%02d" % i))
os.link(os.path.join(root, "docs/отчёт.pdf"), os.path.join(root, "report-link.pdf"))
file("Long File Name.txt", 600)
os.setxattr(os.path.join(root, "Long File Name.txt"), "system.ntfs_dos_name", b"LONGFI~1.TXT")
os.setxattr(os.path.join(root, "Program Files"), "system.ntfs_dos_name", b"PROGRA~1")
file("Program Files/app.exe", 40000)
file("streams.bin", 100)
for i in range(60):
    file("streams.bin:s%02d" % i, 50)
with open(os.path.join(root, "sparse.bin"), "wb") as f:
    f.seek(16 << 20)
    f.write(b"x")
file(".hidden", 9999)
file(".git/objects", 5000)
PY
umount "$mnt"
ntfs-3g -o ro "$image" "$mnt"
ln -sfn "$image" "$devices/x::"
ln -sfn "$mnt" "$devices/x:"

# scan_bench's lines as name=value words, one per line.
scan() { wine "$exe" "$@" | tr ' \r' '\n\n' | grep '='; }
value() { grep "^$1=" <<<"$2" | cut -d= -f2; }

echo "== the table's totals and export are the walk's"
mkdir -p "$work/table" "$work/walk"
table="$(scan --file-table --export "$(winepath -w "$work/table")" 'X:\data')" ||
    fail "the table was not read: $table"
walk="$(scan --walk --export "$(winepath -w "$work/walk")" 'X:\data')"
[ "$(value method "$table")" = file-table ] || fail "method: $(value method "$table")"
[ "$(value method "$walk")" = walk ] || fail "method: $(value method "$walk")"
for key in files bytes nodes; do
    [ "$(value $key "$table")" = "$(value $key "$walk")" ] ||
        fail "$key: table $(value $key "$table"), walk $(value $key "$walk")"
done
[ "$(value files "$walk")" = 651 ] || fail "the walk saw $(value files "$walk") files"
[ -s "$work/walk/tarvok-scan-export.csv" ] || fail "no export of the walk"
cmp "$work/table/tarvok-scan-export.csv" "$work/walk/tarvok-scan-export.csv" || {
    diff "$work/walk/tarvok-scan-export.csv" "$work/table/tarvok-scan-export.csv" | head -20 >&2
    fail "the table's export differs from the walk's"
}
head -4 "$work/table/tarvok-scan-export.csv"

echo "== the program's choice"
root="$(scan 'X:\')"
[ "$(value method "$root")" = file-table ] || fail "the volume's root was walked"
[ "$(value files "$root")" = "$(value files "$(scan --walk 'X:\')")" ] || fail "root totals"
many="$(scan 'X:\data')"
[ "$(value method "$many")" = file-table ] || fail "a folder of most of the volume was walked"
few="$(scan 'X:\data\docs')"
[ "$(value method "$few")" = walk ] || fail "a folder of one file was read from the table"
[ "$(value files "$few")" = 1 ] || fail "the small folder's walk"
elsewhere="$(scan 'C:\windows\system32\drivers')"
[ "$(value method "$elsewhere")" = walk ] || fail "a folder with no device behind it"
if error="$(wine "$exe" --file-table 'C:\windows' 2>&1 >/dev/null)"; then
    fail "--file-table read a folder with no NTFS device behind it"
fi
grep -q "The file table cannot be read" <<<"$error" || fail "no reason given: $error"
echo "PASS"
