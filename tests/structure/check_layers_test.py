#!/usr/bin/env python3
"""The layer check finds each kind of fault in a small made-up tree, and nothing in a clean one."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import check_layers  # noqa: E402

CASES = [
    # (file, text, expected fault or None)
    ("archive/reader.cpp", '#include "foundation/strings.hpp"\n#include <cstdint>\n', None),
    ("archive/reader.cpp", '#include "extraction/settings.hpp"\n', "of a layer above it"),
    ("foundation/error.cpp", '#include "frontend/ui_state.hpp"\n', "of a layer above it"),
    ("archive/reader.cpp", "#include <unistd.h>\n", "portable code includes <unistd.h>"),
    ("extraction/loop.cpp", "#include <windows.h>\n", "portable code includes <windows.h>"),
    ("foundation/posix/file.cpp", "#include <unistd.h>\n", None),
    ("extraction/loop.cpp", '#include "foundation/win32/handles.hpp"\n', "win32 header"),
    ("setup/posix/start.cpp", '#include "foundation/win32/handles.hpp"\n', "win32 header"),
    ("frontend/win32_gui/dialog.cpp", '#include "foundation/win32/handles.hpp"\n', None),
    ("frontend/posix_console/main.cpp", '#include "frontend/win32_gui/start_dialog.hpp"\n',
     "win32 header"),
    ("setup/script.cpp", '#include "nowhere/thing.hpp"\n', "from no known layer"),
    # The packer, written as a path beside src/.
    ("../tools/quzpack/writer.cpp", '#include "quzpack/x.hpp"\n#include "archive/format.hpp"\n', None),
    ("../tools/quzpack/scanner.cpp", "#include <dirent.h>\n", "portable code includes <dirent.h>"),
    ("../tools/quzpack/posix/files.cpp", "#include <dirent.h>\n", None),
    ("../tools/quzpack/posix/files.cpp", '#include "quzpack/win32/wide_text.hpp"\n', "win32 header"),
    ("../tools/quzpack/reader/reader.cpp", '#include "extraction/extractor.hpp"\n', None),
    ("../tools/quzpack/reader/reader.cpp", '#include "setup/run_sequence.hpp"\n', "of a layer above it"),
    ("../tools/quzpack/reader/ui.cpp", '#include "frontend/ui_state.hpp"\n', "of a layer above it"),
    ("../tools/quzpack/reader/ui.cpp", '#include "frontend/posix_console/console_ui.hpp"\n',
     "of a layer above it"),
    ("../tools/quzpack/reader/ui.cpp", '#include "resources/resource_ids.h"\n', "of a layer above it"),
]


def main():
    failures = 0
    for path, text, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            full = os.path.join(root, "src", path)
            os.makedirs(os.path.dirname(full))
            with open(full, "w") as f:
                f.write(text)
            faults = check_layers.check(root)
        ok = (not faults) if expected is None else any(expected in fault for fault in faults)
        if not ok:
            failures += 1
            print(f"FAIL {path}: {text.strip()!r} expected {expected!r}, got {faults}")
    print("check_layers self-test:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
