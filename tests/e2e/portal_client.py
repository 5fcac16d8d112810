#!/usr/bin/env python3
"""A GTK application that asks for a file the way applications do: through
Gtk.FileChooserNative, which goes to the desktop portal when GTK_USE_PORTAL=1
(GTK 3) or GDK_DEBUG=portals (GTK 4).

  portal_client.py open|save|folder [--gtk 3|4] [--folder DIR] [--name NAME]
                   [--filter NAME:GLOB[,GLOB]]... [--mime-filter NAME:TYPE]
                   [--title TEXT] [--no-parent]

It opens a small window of its own first ("portal client", the dialog's
parent unless --no-parent), then runs the chooser and prints one line:
"accept PATH" or "cancel RESPONSE". Exit code 0 either way.
"""

import argparse
import sys

import gi

GTK = "4" if "--gtk" in sys.argv and sys.argv[sys.argv.index("--gtk") + 1:][:1] == ["4"] else "3"
gi.require_version("Gtk", GTK + ".0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mode", choices=["open", "save", "folder"])
    p.add_argument("--gtk", choices=["3", "4"], default="3")
    p.add_argument("--name", help="the suggested name of a Save")
    p.add_argument("--folder")
    p.add_argument("--filter", action="append", default=[])
    p.add_argument("--mime-filter", action="append", default=[])
    p.add_argument("--title", default="Pick")
    p.add_argument("--no-parent", action="store_true")
    a = p.parse_args()

    win = Gtk.Window(title="portal client")
    win.set_default_size(200, 100)
    if GTK == "4":
        win.present()
    else:
        win.show_all()
    action = {"open": Gtk.FileChooserAction.OPEN, "save": Gtk.FileChooserAction.SAVE,
              "folder": Gtk.FileChooserAction.SELECT_FOLDER}[a.mode]
    accept = {"open": "_Open", "save": "_Save", "folder": "_Select"}[a.mode]
    dlg = Gtk.FileChooserNative.new(a.title, None if a.no_parent else win, action, accept, "_Cancel")
    if a.folder:
        dlg.set_current_folder(Gio.File.new_for_path(a.folder) if GTK == "4" else a.folder)
    if a.name:
        dlg.set_current_name(a.name)
    for given in a.filter:
        name, globs = given.split(":", 1)
        f = Gtk.FileFilter()
        f.set_name(name)
        for g in globs.split(","):
            f.add_pattern(g)
        dlg.add_filter(f)
    for given in a.mime_filter:
        name, mime = given.split(":", 1)
        f = Gtk.FileFilter()
        f.set_name(name)
        f.add_mime_type(mime)
        dlg.add_filter(f)

    result = {}
    loop = GLib.MainLoop()

    def respond(d, response):
        result["r"] = response
        if response == Gtk.ResponseType.ACCEPT:
            result["path"] = d.get_file().get_path() if GTK == "4" else d.get_filename()
        loop.quit()

    def start():
        dlg.connect("response", respond)
        dlg.show()
        return False

    GLib.idle_add(start)
    loop.run()
    if result.get("r") == Gtk.ResponseType.ACCEPT:
        print("accept", result.get("path"))
    else:
        print("cancel", result.get("r"))
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
