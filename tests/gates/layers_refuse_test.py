#!/usr/bin/env python3
"""The layer gate refuses what breaks the layer table, the host's rooms
included: each case puts one file into an empty tree beside a copy of
tools/check-layers.py and expects the check to fail with the rule named;
a file that keeps to the table passes. Only the standard library."""

import os
import shutil
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-layers.py")

# path, its one include line, the words the fault must hold ("" = passes).
CASES = [
    ("platform/host/input/up.cpp", '#include "platform/host/display/display.h"', "input may not include display"),
    ("platform/host/png/up.cpp", '#include "platform/host/picture/picture.h"', "png may not include picture"),
    ("platform/host/picture/up.cpp", '#include "platform/host/script/player.h"', "picture may not include script"),
    ("platform/host/script/up.cpp", '#include "platform/host/backends/backend.h"', "script may not include backends"),
    ("platform/host/backends/up.cpp", '#include "platform/host/start/host.h"', "backends may not include start"),
    ("platform/host/display/up.cpp", '#include "platform/host/start/settings.h"', "display may not include start"),
    ("platform/dos/up.cpp", '#include "platform/host/input/keys.h"', "dos may not include input"),
    ("gfx/up.cpp", '#include "platform/host/picture/picture.h"', "gfx may not include picture"),
    ("app/past.cpp", '#include "platform/host/display/display.h"', "app may not include display"),
    ("platform/host/display/own.cpp", '#include "platform/host/backends/pacing.h"', "backends's own header, not its face"),
    ("platform/host/start/past.cpp", '#include "platform/host/backends/backend.h"', "start may not include backends"),
    ("platform/host/script/only.cpp", '#include "platform/pc/frame.h"', "which only dos, display may include"),
    ("platform/host/backends/only.cpp", '#include "platform/host/display/display.h"', "backends may not include display"),
    ("platform/host/stray.cpp", '#include "platform/pc/vga.h"', "belongs to no unit"),
    ("platform/host/display/sdl.cpp", "#include <SDL2/SDL.h>", "only platform/host/backends/window.cpp knows SDL"),
    ("tests/platform/dos/up_test.cpp", '#include "platform/host/start/host.h"', "the test program of tests/platform/dos includes"),
    ("tests/platform/pc/up_test.cpp", '#include "platform/dos/dos.h"', "the test program of tests/platform/pc includes"),
    ("tests/platform/pc/gui_test.cpp", '#include "mouse/mouse.h"', "of mouse, which it does not link"),
    ("tests/platform/host/down_test.cpp", '#include "platform/dos/dos_tree.h"', ""),
    ("tests/platform/dos/helper_test.cpp", '#include "tests/support/hosttree.h"', ""),
    ("platform/host/input/down.cpp", '#include "platform/pc/scancodes.h"', ""),
    ("platform/host/backends/side.cpp", '#include "platform/host/script/player.h"', "backends may not include script"),
    ("platform/host/backends/down.cpp", '#include "platform/host/picture/picture.h"', ""),
    ("app/entry.cpp", '#include "platform/host/start/host.h"', ""),
]


def run_case(path, line):
    with tempfile.TemporaryDirectory() as top:
        os.makedirs(os.path.join(top, "tools"))
        shutil.copy(TOOL, os.path.join(top, "tools", "check-layers.py"))
        os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(top, path), "w", encoding="utf-8") as f:
            f.write(line + "\n")
        r = subprocess.run([sys.executable, os.path.join(top, "tools", "check-layers.py")],
                           capture_output=True, text=True)
        return r.returncode, r.stderr


def main():
    failed = 0
    for path, line, fault in CASES:
        code, err = run_case(path, line)
        if fault:
            ok = code == 1 and fault in err
        else:
            ok = code == 0 and err == ""
        if not ok:
            failed += 1
            want = f"a fault with {fault!r}" if fault else "a pass"
            print(f"FAIL {path} ({line}): wanted {want}, got exit {code}: {err.strip()}")
    print(f"layer gate: {len(CASES)} cases, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
