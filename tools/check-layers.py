#!/usr/bin/env python3
"""Layer check: every #include "..." of the project's own code must keep to
the layer table below, the one source of who may include whom.

  check-layers.py          checks the tree; exit 1 with one line a broken
                           rule, 0 when every include keeps to the table
  check-layers.py --table  prints the table as docs/architecture.md shows it

A file belongs to the unit with the longest directory that holds it. Its
includes may name headers of its own unit, and the face of the units it may
include: a unit's other headers are its own. Includes are written from the
repository root ("gui/gui.h"); one that names no unit is an error too, and
so is a file of the project's own code that belongs to no unit. A test of
a platform room (tests/platform/pc, dos, host) may include only its room and
the rooms below it, whose libraries alone its test program links. SDL's
headers belong to the window back end alone. The check also fails when the
table itself has a cycle, or when docs/architecture.md shows another table
than this one. Only the standard library.
"""

import os
import re
import sys

# The units of the project's own code, top to bottom: name, directory, the
# units whose faces it may include, and its face (the headers other units
# may include). Rooms of a unit are units of their own, with a longer
# directory ("platform/dos", "platform/host/script"), placed in the table
# below the units that use them. platform/host itself is no unit: a file
# there, outside its rooms, belongs to none and fails.
HOST = "platform/host/"
# The host's rooms, top to bottom: start-up and settings; the display that
# keeps the frame; its back ends and, beside them, the script; the picture
# and screenshots; PNG and, beside it, the host's input and keys.
HOST_ROOMS = ["start", "display", "backends", "script", "input", "picture", "png"]
UNITS = [
    ("portal", "portal", [], []),  # fdialog-portal, a program of its own: it runs fdialog, links none of it
    ("examples", "examples", ["app", "filedlg", "gui", "gfx", "mouse", "start", "dos", "pc"], []),
    ("app", "app", ["filedlg", "gui", "gfx", "mouse", "start", "dos", "pc"], ["app/locator.h", "app/run.h"]),
    ("filedlg", "filedlg", ["gui", "gfx", "mouse", "dos", "pc"], ["filedlg/filedlg.h"]),
    ("gui", "gui", ["gfx", "mouse", "dos", "pc"], ["gui/gui.h"]),
    ("gfx", "gfx", ["dos", "pc"], ["gfx/gfx.h"]),
    ("mouse", "mouse", ["pc"], ["mouse/mouse.h"]),
    ("start", HOST + "start", ["display", "picture", "dos", "pc"], [HOST + "start/host.h"]),
    ("display", HOST + "display", ["backends", "script", "input", "picture", "pc"], [HOST + "display/display.h"]),
    ("backends", HOST + "backends", ["input", "picture", "pc"],
     [HOST + "backends/backend.h"]),
    ("script", HOST + "script", ["input", "picture", "png", "pc"], [HOST + "script/player.h", HOST + "script/script.h"]),
    ("input", HOST + "input", ["pc"], [HOST + "input/input.h", HOST + "input/keys.h", HOST + "input/terminal.h"]),
    ("picture", HOST + "picture", ["png", "pc"], [HOST + "picture/picture.h", HOST + "picture/shots.h"]),
    ("png", HOST + "png", [], [HOST + "png/png.h"]),
    ("dos", "platform/dos", ["pc"], ["platform/dos/dos.h", "platform/dos/dos_names.h",
                                      "platform/dos/host_drives.h"]),
    ("pc", "platform/pc", [],
     ["platform/pc/vga.h", "platform/pc/bios.h", "platform/pc/mousedrv.h", "platform/pc/heap.h",
      "platform/pc/console.h", "platform/pc/system.h", "platform/pc/pstring.h", "platform/pc/scancodes.h",
      "platform/pc/internal.h",
      "platform/pc/host_side.h", "platform/pc/frame.h"]),
]

# Headers of a face that only the units named may include.
ONLY_FOR = {
    HOST + "start/host.h": ["app", "examples"],  # the entry: starting the platform
    HOST + "display/display.h": ["start"],  # opening the display the settings choose
    "platform/dos/dos_names.h": ["start"],  # the name rules, for the --pattern setting
    "platform/dos/host_drives.h": ["start"],  # mounting drives, host paths of DOS names
    "platform/pc/internal.h": ["dos"] + HOST_ROOMS,  # what the platform's rooms share
    "platform/pc/host_side.h": HOST_ROOMS,  # keys, mouse, terminal and exit codes fed by the host
    "platform/pc/frame.h": ["dos", "display"],  # the frame rhythm the display installs; long DOS reads pump it
}

# Directories whose files are not checked: tests and benchmarks reach into
# a unit's own headers to set up what they measure.
EXEMPT = ["tests", "bench"]

# The platform's test programs, one a room: each links only its room and
# the rooms below it, so its files may include only their headers (any of
# them, a test's own reach) and the tests' own helpers.
TEST_ROOMS = {
    "tests/platform/pc": ["pc"],
    "tests/platform/dos": ["dos", "pc"],
    "tests/platform/host": HOST_ROOMS + ["dos", "pc"],
}

# Directories that hold no code of the project's own.
SKIPPED = [".git", "data", "docs"]

# The one file of the project's own code that may include SDL's headers:
# the window back end keeps SDL, its key codes and its types to itself.
SDL_ONLY = HOST + "backends/window.cpp"

SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SDL_INCLUDE = re.compile(r'^\s*#\s*include\s*<(SDL[^>]*)>')


def unit_of(path):
    """The unit whose directory holds path (longest directory first), or None."""
    best = None
    for name, directory, _, _ in UNITS:
        if path.startswith(directory + "/") and (best is None or len(directory) > len(best[1])):
            best = (name, directory)
    return best[0] if best else None


def table_faults():
    names = [u[0] for u in UNITS]
    faults = []
    uses = {}
    for name, _, may, face in UNITS:
        for other in may:
            if other not in names:
                faults.append(f"table: {name} may include {other}, which is no unit")
        for header in face:
            if unit_of(header) != name:
                faults.append(f"table: {header} in the face of {name} lies in another unit")
        uses[name] = may
    for header, users in ONLY_FOR.items():
        for user in users:
            if user not in names:
                faults.append(f"table: {header} is for {user}, which is no unit")
    # No unit may reach itself through the units it may include.
    state = {}

    def visit(name, trail):
        if state.get(name) == "done":
            return
        if state.get(name) == "open":
            faults.append("table: a cycle " + " -> ".join(trail + [name]))
            return
        state[name] = "open"
        for other in uses.get(name, []):
            visit(other, trail + [name])
        state[name] = "done"

    for name in names:
        visit(name, [])
    return faults


def project_files(top):
    skipped = set(SKIPPED) | set(EXEMPT)
    for root, dirs, files in os.walk(top):
        rel = os.path.relpath(root, top)
        rel = "" if rel == "." else rel
        if rel == "":
            dirs[:] = [d for d in dirs if d not in skipped and not d.startswith("build")]
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                yield os.path.join(rel, f) if rel else f
        dirs.sort()


def include_faults(top):
    faces = {h: name for name, _, _, face in UNITS for h in face}
    may = {name: set(m) for name, _, m, _ in UNITS}
    faults = []
    for path in project_files(top):
        unit = unit_of(path)
        if unit is None:
            faults.append(f"{path}: belongs to no unit of the layer table")
            continue
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                sdl = SDL_INCLUDE.match(line)
                if sdl and path != SDL_ONLY:
                    faults.append(f"{path}:{number}: includes <{sdl.group(1)}>: only {SDL_ONLY} knows SDL")
                m = INCLUDE.match(line)
                if not m:
                    continue
                header = m.group(1)
                target = unit_of(header)
                where = f"{path}:{number}: {unit} includes \"{header}\""
                if target is None:
                    faults.append(f"{where}, which names no unit (write includes from the repository root)")
                elif target == unit:
                    continue
                elif target not in may[unit]:
                    faults.append(f"{where}: {unit} may not include {target}")
                elif header not in faces:
                    faults.append(f"{where}, which is {target}'s own header, not its face")
                elif header in ONLY_FOR and unit not in ONLY_FOR[header]:
                    faults.append(f"{where}, which only {', '.join(ONLY_FOR[header])} may include")
    return faults


def test_room_faults(top):
    """A test of a platform room includes nothing of the rooms above it."""
    faults = []
    for room, may in TEST_ROOMS.items():
        directory = os.path.join(top, room)
        if not os.path.isdir(directory):
            continue
        for f in sorted(os.listdir(directory)):
            if not f.endswith(SOURCE_SUFFIXES):
                continue
            path = f"{room}/{f}"
            with open(os.path.join(directory, f), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1).startswith("tests/"):
                        continue
                    target = unit_of(m.group(1))
                    if target not in may:
                        faults.append(f"{path}:{number}: the test program of {room} includes \"{m.group(1)}\" "
                                      f"of {target or 'no unit'}, which it does not link")
    return faults


def markdown_table():
    lines = ["| unit | directory | may include | face (the headers others may include) |",
             "|---|---|---|---|"]
    for name, directory, may, face in UNITS:
        shown = []
        for h in face:
            only = f" (only {', '.join(ONLY_FOR[h])})" if h in ONLY_FOR else ""
            shown.append(f"`{h.split('/', 1)[1]}`{only}")
        lines.append(f"| {name} | `{directory}/` | {', '.join(may) or '-'} | {', '.join(shown) or '-'} |")
    return "\n".join(lines)


def doc_faults(top):
    """docs/architecture.md shows the table between two marker lines."""
    path = os.path.join(top, "docs", "architecture.md")
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return []  # a tree without the docs: nothing to compare
    m = re.search(r"<!-- layer table: begin -->\n(.*?)\n<!-- layer table: end -->", text, re.S)
    if not m:
        return ["docs/architecture.md: no layer table between its markers"]
    if m.group(1).strip() != markdown_table():
        return ["docs/architecture.md: its layer table differs from tools/check-layers.py "
                "(tools/check-layers.py --table prints the one to copy)"]
    return []


def main(argv):
    top = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if argv[1:] == ["--table"]:
        print(markdown_table())
        return 0
    if argv[1:] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return 0
    if argv[1:]:
        print(f"check-layers.py: unknown argument {argv[1]!r} (try --help)", file=sys.stderr)
        return 2
    faults = table_faults() or include_faults(top) + test_room_faults(top) + doc_faults(top)
    for fault in faults:
        print(fault, file=sys.stderr)
    files = sum(1 for _ in project_files(top))
    print(f"layers: {files} files checked, {len(faults)} broken rules")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
