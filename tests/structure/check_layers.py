#!/usr/bin/env python3
"""Fails when a file under src/ or tools/quzpack/ breaks the layering of the tree.

1. A file includes only headers of its own layer or of layers below it (the packer:
   extraction and below, and its own; never setup or a front end).
2. Portable code (outside the platform folders) includes no operating-system header and
   no header of a platform folder.
3. A platform folder includes no header of the other platform's folders.

Usage: check_layers.py [SOURCE_ROOT]   (default: the repository of this script)
"""
import os
import re
import sys

# Lowest first. A folder may include its own headers and those of the folders before it.
LAYERS = ["foundation", "integrity", "archive", "decompression", "extraction", "setup",
          "frontend"]
# Resource scripts and ids belong to the Windows front end.
EXTRA_RANK = {"resources": LAYERS.index("frontend")}

# The packer (tools/quzpack) is a tool above the module's layers: it stands on those up to
# extraction, so that it tests and extracts archives with the module's own reader and
# decoders. Setup (programs, shortcuts) and the front ends stay out of it.
PACKER = "quzpack"
PACKER_RANK = LAYERS.index("extraction")

WIN32_FOLDERS = {"win32", "win32_gui"}
POSIX_FOLDERS = {"posix", "posix_console"}

# What portable code may include with angle brackets: the C++ library's own headers and the
# compiler's intrinsics, nothing of an operating system.
PORTABLE_SYSTEM_HEADERS = re.compile(r"^(c[a-z]+|cstd[a-z]+|[a-z_]+|cpuid\.h|immintrin\.h)$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def rank(folder):
    if folder in LAYERS:
        return LAYERS.index(folder)
    return EXTRA_RANK.get(folder)


def platform_of(parts):
    """'win32', 'posix' or None for the folders of a path below src/."""
    for part in parts[:-1]:
        if part in WIN32_FOLDERS:
            return "win32"
        if part in POSIX_FOLDERS:
            return "posix"
    return None


def source_files(root):
    """(path, parts below src/ or tools/, shown prefix) of every source file checked."""
    for base, prefix in (("src", "src/"), (os.path.join("tools", PACKER), "tools/")):
        top = os.path.join(root, base)
        start = top if base == "src" else os.path.dirname(top)
        for folder, _, files in os.walk(top):
            for name in files:
                if name.endswith((".cpp", ".hpp", ".h")):
                    path = os.path.join(folder, name)
                    yield path, os.path.relpath(path, start).split(os.sep), prefix


def check(root):
    faults = []
    for path, rel, prefix in source_files(root):
        in_packer = prefix == "tools/"
        own_rank = PACKER_RANK if in_packer else rank(rel[0])
        own_platform = platform_of(rel)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for kind, header in INCLUDE.findall(text):
            where = prefix + "/".join(rel)
            if kind == "<":
                if own_platform is None and not PORTABLE_SYSTEM_HEADERS.match(header):
                    faults.append(f"{where}: portable code includes <{header}>")
                continue
            parts = header.split("/")
            if len(parts) < 2:
                continue  # a header beside the file (resource ids in .rc files)
            if in_packer and parts[0] == PACKER:
                target_rank = own_rank
            else:
                target_rank = rank(parts[0])
            if target_rank is None:
                faults.append(f"{where}: includes \"{header}\" from no known layer")
                continue
            if own_rank is not None and target_rank > own_rank:
                faults.append(f"{where}: {rel[0]} includes \"{header}\" of a layer above it")
            target_platform = platform_of(parts)
            if target_platform is not None and own_platform != target_platform:
                what = "portable code" if own_platform is None else own_platform + " code"
                faults.append(f"{where}: {what} includes the {target_platform} header \"{header}\"")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    faults = check(root)
    for fault in sorted(faults):
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)")
        return 1
    print("layers: no include reaches upward or across platforms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
