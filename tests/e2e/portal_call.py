#!/usr/bin/env python3
"""Calls a method of the portal back end as gdbus call does, for options too
big for a command line: each @BIG@ in the options text becomes a string of
three million "a". Prints the reply as gdbus does.

  portal_call.py METHOD HANDLE TITLE OPTIONS
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def main():
    method, handle, title, options = sys.argv[1:5]
    big = "a" * 3000000
    title = title.replace("@BIG@", big)
    opts = GLib.Variant.parse(GLib.VariantType.new("a{sv}"), options.replace("@BIG@", big), None, None)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    args = GLib.Variant.new_tuple(GLib.Variant("o", handle), GLib.Variant("s", "test.app"),
                                  GLib.Variant("s", ""), GLib.Variant("s", title), opts)
    reply = bus.call_sync("org.freedesktop.impl.portal.desktop.fdialog", "/org/freedesktop/portal/desktop",
                          "org.freedesktop.impl.portal.FileChooser", method, args, None,
                          Gio.DBusCallFlags.NONE, 120000, None)
    print(reply.print_(True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
