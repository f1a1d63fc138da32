#!/usr/bin/env bash
# manifest_test.sh EXE: the application manifest built into EXE, read back out of its resources
# the way Windows finds it (type 24, resource 1), one manifest and no more, with what the
# program declares: Windows 8.1 and 10/11 supported, per-monitor (v2) DPI awareness, long paths,
# Common Controls 6 for the system's dialogs, started without elevation.
set -euo pipefail
exe="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

wrestool --list --type=24 "$exe" >"$work/list"
[ "$(wc -l <"$work/list")" -eq 1 ] || fail "expected one manifest resource: $(cat "$work/list")"
grep -q -- '--name=1 ' "$work/list" || fail "the manifest is not resource 1: $(cat "$work/list")"
wrestool --extract --raw --type=24 --name=1 "$exe" >"$work/manifest.xml"

python3 - "$work/manifest.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
V1 = "urn:schemas-microsoft-com:asm.v1"
V3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
WS2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
WS2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
problems = []

def one(path, what):
    found = root.findall(path)
    if len(found) != 1:
        problems.append(f"{what}: {len(found)} found")
        return None
    return found[0]

def text_of(path, what, expected):
    element = one(path, what)
    if element is not None and (element.text or "").strip() != expected:
        problems.append(f"{what}: {element.text!r}, expected {expected!r}")

if root.tag != f"{{{V1}}}assembly" or root.get("manifestVersion") != "1.0":
    problems.append(f"root element {root.tag} {root.attrib}")
level = one(f".//{{{V3}}}requestedExecutionLevel", "requestedExecutionLevel")
if level is not None and (level.get("level"), level.get("uiAccess")) != ("asInvoker", "false"):
    problems.append(f"execution level {level.attrib}")
supported = {e.get("Id") for e in root.findall(f".//{{{COMPAT}}}supportedOS")}
for os_name, os_id in [("Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
                       ("Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")]:
    if os_id not in supported:
        problems.append(f"{os_name} is not declared supported")
settings = f"./{{{V3}}}application/{{{V3}}}windowsSettings"
text_of(f"{settings}/{{{WS2016}}}dpiAwareness", "dpiAwareness", "PerMonitorV2, PerMonitor")
text_of(f"{settings}/{{{WS2005}}}dpiAware", "dpiAware", "true/pm")
text_of(f"{settings}/{{{WS2016}}}longPathAware", "longPathAware", "true")
controls = [e for e in root.findall(f".//{{{V1}}}dependentAssembly/{{{V1}}}assemblyIdentity")
            if e.get("name") == "Microsoft.Windows.Common-Controls"]
if [(e.get("version"), e.get("publicKeyToken")) for e in controls] != [
        ("6.0.0.0", "6595b64144ccf1df")]:
    problems.append(f"Common Controls dependency: {[e.attrib for e in controls]}")
if problems:
    sys.exit("FAIL: " + "; ".join(problems))
PY
echo PASS
