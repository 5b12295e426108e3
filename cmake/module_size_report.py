#!/usr/bin/env python3
"""Prints where the Windows module's bytes go and fails when it is over its budget.

Usage: module_size_report.py MODULE MAP_FILE BUDGET_BYTES [OBJDUMP]

Sections come from the executable's section table; the table per library sums what the
linker map says each input contributed to the code and data sections.
"""
import collections
import os
import re
import subprocess
import sys

SECTION_LINE = re.compile(r"^\s*\d+\s+(\S+)\s+([0-9a-fA-F]+)\s")
# An input section line of the GNU ld map: " .text  0x00401000  0x1a4 path/to/lib.a(member.o)"
MAP_INPUT = re.compile(r"^\s*(\.\S+)?\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)\s+(\S+)$")


def sections(module, objdump):
    out = subprocess.run([objdump, "-h", module], capture_output=True, text=True, check=True).stdout
    result = []
    for line in out.splitlines():
        m = SECTION_LINE.match(line)
        if m:
            result.append((m.group(1), int(m.group(2), 16)))
    return result


ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
# The front end's objects reach the link as members of the program's own object archive.
FRONTEND_HELPERS = {f + ".obj" for folder in ("src/frontend", "src/frontend/win32")
                    if os.path.isdir(os.path.join(ROOT, folder))
                    for f in os.listdir(os.path.join(ROOT, folder)) if f.endswith(".cpp")}


def library_of(path):
    name = os.path.basename(path.split("(")[0])
    member = path.split("(")[1].rstrip(")") if "(" in path else ""
    if name.startswith("libvelmora_"):
        return name[len("libvelmora_"):-2]
    if name == "objects.a":
        return "frontend" if member in FRONTEND_HELPERS else "frontend/win32_gui"
    if ".rc." in name or name.endswith(".res"):
        return "resources"
    return "system and compiler libraries"


def libraries(map_file):
    sizes = collections.Counter()
    section = None
    pending = None
    with open(map_file, errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if pending is not None:
                # A long section name sits alone on its line; address, size and file follow.
                m = re.match(r"^\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)\s+(\S+)$", line)
                if m:
                    sizes[library_of(m.group(2))] += int(m.group(1), 16)
                pending = None
                continue
            top = re.match(r"^(\.\S+)\s", line)
            if top:
                section = top.group(1)
            m = MAP_INPUT.match(line)
            if m and section in (".text", ".rdata", ".data"):
                sizes[library_of(m.group(3))] += int(m.group(2), 16)
            elif section in (".text", ".rdata", ".data") and re.match(r"^\s\.\S+$", line):
                pending = line
    return sizes


def main():
    module, map_file, budget = sys.argv[1], sys.argv[2], int(sys.argv[3])
    objdump = sys.argv[4] if len(sys.argv) > 4 else "i686-w64-mingw32-objdump"
    size = os.path.getsize(module)
    name = os.path.basename(module)
    print(f"{name}: {size} bytes ({(size + 1023) // 1024} KiB), budget {budget} bytes")
    print("  section        bytes")
    for section, length in sections(module, objdump):
        print(f"  {section:<12} {length:>7}")
    if os.path.exists(map_file):
        print("  library (code and data)        bytes")
        for library, length in sorted(libraries(map_file).items(), key=lambda kv: -kv[1]):
            print(f"  {library:<30} {length:>7}")
    if size > budget:
        print(f"{name} is {size - budget} bytes over its budget of {budget} bytes", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
