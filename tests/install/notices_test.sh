#!/usr/bin/env bash
# notices_test.sh MAP BUILD_DIR NOTICE: every work of others that the linker built into the
# program has its notice in NOTICE, the copyright file shipped with it (the .deb's copyright,
# the Windows zip's and installer's copyright.txt), word for word as Debian states it.
# MAP is the linker's map of the program: the files and archive members it pulled in. Each is
# traced to where it came from, independently of the build's own list of notices:
#   - compiled here (BUILD_DIR's compile_commands.json names its source): from a Debian source
#     package when a folder above the source holds debian/copyright, which is then owed; ours
#     otherwise, except that a file an assembly source embeds with .incbin is traced in turn;
#   - a file of the system: the copyright file of the Debian package that holds it.
# The C library's and GCC's startup files, which every Linux program links, come under licence
# exceptions that put no condition on the program (Debian's own packages carry no notice of
# them): libc6-dev and libgcc-N-dev are the one exception made.
set -euo pipefail
python3 - "$@" <<'PY'
import functools
import json
import os
import re
import shlex
import subprocess
import sys

map_file, build_dir, notice_file = sys.argv[1:4]
build_dir = os.path.realpath(build_dir)
with open(notice_file, encoding="utf-8") as f:
    notice = f.read().replace("\r\n", "\n")
EXEMPT = re.compile(r"^(libc6-dev|libgcc-[0-9]+-dev)$")


def in_build(path):
    return os.path.realpath(os.path.join(build_dir, path)).startswith(build_dir + os.sep)


# Archive members ("lib.a(member.o)" at the start of a line, before the memory map) and the
# object files loaded whole ("LOAD file.o").
members, objects = [], []
with open(map_file, encoding="utf-8", errors="replace") as f:
    in_members = True
    for line in f:
        if line.startswith(("Discarded input sections", "Memory Configuration")):
            in_members = False
        m = re.match(r"^([^\s(]+\.a)\(([^)]+)\)", line)
        if in_members and m:
            members.append((m.group(1), m.group(2)))
        m = re.match(r"^LOAD (\S+\.(?:o|obj))$", line)
        if m:
            objects.append(m.group(1))
if not members or not objects:
    sys.exit(f"FAIL: {map_file} names no archive members or objects: not a linker map?")

# Object file (absolute) -> its source, from the compile commands.
sources = {}
with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
    for entry in json.load(f):
        args = shlex.split(entry["command"])
        if "-o" in args:
            out = os.path.join(entry["directory"], args[args.index("-o") + 1])
            sources[os.path.realpath(out)] = os.path.realpath(
                os.path.join(entry["directory"], entry["file"]))


@functools.lru_cache(maxsize=None)  # each archive's members share it: one query per file
def package_of(path):
    real = os.path.realpath(path)
    # With /usr merged, a file packaged under /lib is found under /usr/lib as well.
    for candidate in (real, re.sub(r"^/usr(?=/(lib|bin|sbin)/)", "", real)):
        run = subprocess.run(["dpkg-query", "--search", candidate], capture_output=True,
                             text=True)
        if run.returncode == 0:
            return run.stdout.split(":")[0].split(",")[0].strip()
    return None


owed = {}  # copyright file -> what needs it
unknown = []


def owe(copyright_file, what):
    owed.setdefault(copyright_file, set()).add(what)


def trace_system_file(path, what):
    package = package_of(path)
    if package is None:
        unknown.append(f"{what}: {path} belongs to no Debian package")
    elif not EXEMPT.match(package):
        owe(f"/usr/share/doc/{package}/copyright", f"{what} (package {package})")


def trace_source(source, what):
    folder = os.path.dirname(source)
    while folder != os.path.dirname(folder):
        if os.path.isfile(os.path.join(folder, "debian", "copyright")):
            owe(os.path.join(folder, "debian", "copyright"),
                f"{what} (source package {os.path.basename(folder)})")
            return
        folder = os.path.dirname(folder)
    if source.endswith(".S"):
        with open(source, encoding="utf-8") as f:
            for embedded in re.findall(r'^\.incbin "([^"]+)"', f.read(), re.M):
                trace_system_file(embedded, f"{os.path.basename(embedded)}, embedded")


def trace_built(objects_found, what):
    if not objects_found:
        unknown.append(f"{what}: no compile command made it")
    for source in objects_found:
        trace_source(source, what)


for archive, member in members:
    what = f"{os.path.basename(archive)}({member})"
    if in_build(archive):
        # A member is named by its file name alone; any object of that name below the
        # archive's folder may be it, and each is traced.
        folder = os.path.dirname(os.path.realpath(os.path.join(build_dir, archive)))
        trace_built([src for obj, src in sources.items()
                     if obj.startswith(folder + os.sep) and os.path.basename(obj) == member],
                    what)
    else:
        trace_system_file(archive, what)
for obj in objects:
    if in_build(obj):
        real = os.path.realpath(os.path.join(build_dir, obj))
        trace_built([sources[real]] if real in sources else [], os.path.basename(obj))
    else:
        trace_system_file(obj, os.path.basename(obj))

problems = list(unknown)
for copyright_file, needed_by in sorted(owed.items()):
    try:
        with open(copyright_file, encoding="utf-8") as f:
            text = f.read()
    except OSError as error:
        problems.append(f"{copyright_file}: {error}")
        continue
    works = sorted({w.split(" (")[-1].rstrip(")") for w in needed_by})
    if text not in notice:
        examples = ", ".join(sorted(needed_by)[:3])
        problems.append(f"no notice of {', '.join(works)} ({copyright_file}), linked as {examples}")
    else:
        print(f"ok: {', '.join(works)}")
if problems:
    sys.exit("FAIL: " + "\nFAIL: ".join(problems))
print(f"PASS: {len(owed)} notices owed, all in {notice_file}")
PY
