# drag_source.py X Y PATH...: a small GTK window at (X, Y) that offers PATH... as a list of
# file URIs (text/uri-list) to whatever it is dragged onto, as a file manager's items are offered.
# It prints "ready" once it is on screen, then how the drag ended: "dropped" when the target took
# the items, "refused" when it did not; and exits. Run with Debian's python3 (python3-gi,
# gir1.2-gtk-3.0).
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
# The names are bytes on Linux: each URI is made from a path's own bytes.
uris = [GLib.filename_to_uri(os.fsencode(p), None) for p in sys.argv[3:]]

window = Gtk.Window(title="drag source")
window.set_decorated(False)
window.set_default_size(120, 80)
window.move(x, y)
area = Gtk.EventBox()
area.add(Gtk.Label(label="drag me"))
area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
area.drag_source_add_uri_targets()
window.add(area)
outcome = {"failed": False}


def give(_widget, _context, data, _info, _time):
    data.set_uris(uris)


def failed(_widget, _context, _result):
    outcome["failed"] = True
    return True  # no animation of the items flying back


def ended(_widget, _context):
    print("refused" if outcome["failed"] else "dropped", flush=True)
    Gtk.main_quit()


def mapped(_widget, _event):
    print("ready", flush=True)


area.connect("drag-data-get", give)
area.connect("drag-failed", failed)
area.connect("drag-end", ended)
window.connect("map-event", mapped)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
