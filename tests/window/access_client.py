#!/usr/bin/python3
"""access_client.py: reads the window as a screen reader does, through the AT-SPI registry
(Debian's python3-pyatspi), on commands from standard input, one per line; answers each with a
line "ok ..." or "fail REASON". It subscribes to focus, name and text events, so the window
knows an assistive technology listens, and waits for states, never for a time (each wait is
bounded by a number of polls).

  ready PATH VERSION   the ready screen: the application "tarvok-scan" with one frame; in it
                       the top bar's heading, version, path field holding PATH and its buttons,
                       and the ready screen's heading and hint
  click NAME           the click action of the enabled push button NAME
  shows NAME / gone NAME   waits until a push button NAME is there / is not
  rows FILE            the table against FILE: a line per row, its Name, Size and Type cells
                       tab-separated; the first row selected
  select N NAME        selects row N through the table's selection; the details panel must
                       name NAME
  enter NAME           the enter action on the row NAME; the location must end in " / NAME"
  location TEXT        waits until the location reads TEXT
  message              waits for the "Message" dialog and answers its text, as JSON
  focus NAME           moves the focus to the push button NAME; the window must tell of it
  focused NAME         waits until the window has told the focus arriving on NAME
  type TEXT            sets the path field's text, as voice control would
  live                 the scanning screen's count and path: live, polite; answers the count
  counted TEXT         waits until the window has told the count's text changing from TEXT
  walk                 reads every node and answers how many there are
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib

POLLS = 300  # of 0.1 s each, at most, for one wait
EVENTS = ("object:state-changed:focused", "object:property-change:accessible-name",
          "object:text-changed:insert")


class Failed(Exception):
    pass


seen = []  # (type, source name, detail) of the events told


def on_event(event):
    try:
        name = event.source.name
    except Exception:  # the source went away meanwhile
        name = None
    seen.append((event.type, name, event.detail1, event.any_data))


def serve_events():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait(what, test):
    for _ in range(POLLS):
        serve_events()
        try:
            found = test()
        except Exception:  # read while the window changed it: read again
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise Failed(f"gave up waiting for {what}")


def application():
    def find():
        apps = [a for a in pyatspi.Registry.getDesktop(0) if a is not None]
        named = [a for a in apps if a.name == "tarvok-scan"]
        return named[0] if named else None
    return wait("the application on the bus", find)


def nodes(root):
    """Every node below root, depth first; a table's or list's items are walked too."""
    out = []
    stack = [root]
    while stack:
        node = stack.pop()
        out.append(node)
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        stack.extend(reversed([c for c in children if c is not None]))
    return out


def find(role, name=None, root=None):
    for node in nodes(root or frame()):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def frame():
    app = application()
    frames = [c for c in app if c is not None and c.getRole() == pyatspi.ROLE_FRAME]
    if len(frames) != 1:
        raise Failed(f"the application has {len(frames)} frames")
    return frames[0]


def states(node):
    return set(node.getState().getStates())


def text_of(node):
    text = node.queryText()
    return text.getText(0, -1)


def expect(condition, what):
    if not condition:
        raise Failed(what)


def action(node, name):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    expect(name in names, f"'{node.name}' offers {names}, not {name}")
    actions.doAction(names.index(name))


def button(name):
    return wait(f"the button {name}", lambda: find(pyatspi.ROLE_PUSH_BUTTON, name))


def ready(path, version):
    f = frame()
    expect(f.name == "tarvok-scan", f"the frame is named {f.name!r}")
    expect(pyatspi.STATE_ACTIVE in states(f), "the frame is not active")
    heading = wait("the heading", lambda: find(pyatspi.ROLE_HEADING, "tarvok-scan GUI"))
    expect(text_of(heading) == "tarvok-scan GUI", "the heading's text")
    expect(find(pyatspi.ROLE_LABEL, version), f"no label {version!r}")
    field = find(pyatspi.ROLE_TEXT, "Path:")
    expect(field is not None, "no text field named 'Path:'")
    expect(text_of(field) == path, f"the path field holds {text_of(field)!r}")
    expect(pyatspi.STATE_EDITABLE in states(field), "the path field is not editable")
    for name in ("Browse", "Start Scan"):
        b = find(pyatspi.ROLE_PUSH_BUTTON, name)
        expect(b is not None, f"no push button {name!r}")
        expect(pyatspi.STATE_ENABLED in states(b), f"{name} is not enabled")
        expect(pyatspi.STATE_FOCUSABLE in states(b), f"{name} is not focusable")
    expect(find(pyatspi.ROLE_HEADING, "Ready to scan"), "no heading 'Ready to scan'")
    hint = ("Choose a folder in the top bar and press \"Start Scan\" to begin analyzing disk "
            "usage.")
    expect(find(pyatspi.ROLE_LABEL, hint), "no hint on the ready screen")
    # Screen order: the heading block, the path row, Start Scan at the right.
    bar = heading.parent
    order = [bar.getChildAtIndex(i).name for i in range(bar.childCount)]
    expect(order.index("Browse") < order.index("Start Scan"), f"the top bar reads {order}")
    return f"{len(nodes(f))} nodes"


def table():
    return wait("the table", lambda: find(pyatspi.ROLE_TABLE, "Tree View"))


def rows(path):
    expected = [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8")]
    t = table()
    cells = t.queryTable()
    expect(cells.nColumns == 3, f"{cells.nColumns} columns")
    headers = [cells.getColumnHeader(c).name for c in range(3)]
    expect(headers == ["Name", "Size", "Type"], f"the columns are {headers}")
    expect(cells.nRows == len(expected), f"{cells.nRows} rows, not {len(expected)}")
    expect(t.childCount == len(expected), f"{t.childCount} row objects")
    for r, want in enumerate(expected):
        row = t.getChildAtIndex(r)
        expect(row.getRole() == pyatspi.ROLE_TABLE_ROW, f"row {r} is a {row.getRoleName()}")
        got = [text_of(row.getChildAtIndex(c)) for c in range(3)]
        expect(got == want, f"row {r} reads {got}, not {want}")
        expect([cells.getAccessibleAt(r, c).name for c in range(3)] == want,
               f"the cells at row {r}")
    expect(pyatspi.STATE_SELECTED in states(t.getChildAtIndex(0)), "row 0 is not selected")
    expect(t.querySelection().nSelectedChildren == 1, "not one row selected")
    return f"{len(expected)} rows"


def details_name():
    """The name the details panel shows for the selected entry."""
    section = find(pyatspi.ROLE_PANEL, "Selected Item Details")
    if section is None:
        return None
    lines = [section.getChildAtIndex(i).name for i in range(section.childCount)]
    return lines[lines.index("Name:") + 1] if "Name:" in lines else None


def select(index, name):
    t = table()
    t.querySelection().selectChild(int(index))
    wait(f"row {index} selected", lambda: pyatspi.STATE_SELECTED in
         states(table().getChildAtIndex(int(index))))
    wait(f"the details of {name}", lambda: details_name() == name)
    return name


def location_text():
    label = find(pyatspi.ROLE_LABEL, "Location:")
    bar = label.parent
    return bar.getChildAtIndex(label.getIndexInParent() + 1).name


def enter(name):
    t = table()
    named = [t.getChildAtIndex(i) for i in range(t.childCount)]
    row = [r for r in named if r.name == name]
    expect(row, f"no row {name!r}")
    action(row[0], "activate")
    wait(f"the location in {name}", lambda: location_text().endswith(" / " + name))
    button("Go Up")
    return location_text()


def message():
    dialog = wait("the message", lambda: find(pyatspi.ROLE_DIALOG, "Message"))
    labels = [n for n in nodes(dialog) if n.getRole() == pyatspi.ROLE_LABEL]
    expect(find(pyatspi.ROLE_PUSH_BUTTON, "OK", dialog), "no OK in the message")
    return json.dumps([text_of(label) for label in labels])


def focus(name):
    b = button(name)
    b.queryComponent().grabFocus()
    wait(f"{name} focused", lambda: pyatspi.STATE_FOCUSED in states(button(name)))
    return focused(name)


def focused(name):
    wait(f"the focus told on {name}", lambda: any(
        e[0] == "object:state-changed:focused" and e[1] == name and e[2] == 1 for e in seen))
    return name


def type_path(text):
    field = find(pyatspi.ROLE_TEXT, "Path:")
    expect(field is not None, "no text field named 'Path:'")
    field.queryEditableText().setTextContents(text)
    wait("the path typed", lambda: text_of(find(pyatspi.ROLE_TEXT, "Path:")) == text)
    return text


def live():
    count = wait("the count", lambda: [n for n in nodes(frame())
                                       if n.getRole() == pyatspi.ROLE_LABEL and
                                       n.name.startswith("Files scanned: ")])[0]
    attributes = dict(a.split(":", 1) for a in count.getAttributes())
    expect(attributes.get("live") == "polite", f"the count's attributes are {attributes}")
    expect(find(pyatspi.ROLE_LABEL, "Current path:"), "no 'Current path:'")
    return count.name


def counted(before):
    wait("the count told", lambda: any(
        e[0] == "object:text-changed:insert" and e[3] and e[3] != before and
        str(e[3]).startswith("Files scanned: ") for e in seen))
    return "told"


def main():
    for event in EVENTS:
        pyatspi.Registry.registerEventListener(on_event, event)
    commands = {
        "ready": lambda a: ready(a[0], " ".join(a[1:])),
        "click": lambda a: (action(button(" ".join(a)), "click"), "clicked")[1],
        "shows": lambda a: (button(" ".join(a)), "shown")[1],
        "gone": lambda a: wait(" ".join(a) + " gone", lambda: not find(
            pyatspi.ROLE_PUSH_BUTTON, " ".join(a))) and "gone",
        "rows": lambda a: rows(a[0]),
        "select": lambda a: select(a[0], " ".join(a[1:])),
        "enter": lambda a: enter(" ".join(a)),
        "location": lambda a: wait("the location " + " ".join(a),
                                   lambda: location_text() == " ".join(a)),
        "message": lambda a: message(),
        "focus": lambda a: focus(" ".join(a)),
        "focused": lambda a: focused(" ".join(a)),
        "type": lambda a: type_path(line.split(" ", 1)[1].rstrip("\n")),
        "live": lambda a: live(),
        "counted": lambda a: counted(" ".join(a)),
        "walk": lambda a: str(len(nodes(frame()))),
    }
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            answer = commands[words[0]](words[1:])
            print("ok", answer, flush=True)
        except Failed as failure:
            print("fail", failure, flush=True)
        except Exception as error:  # a fault of the client's own: say which
            print("fail", type(error).__name__, error, flush=True)


if __name__ == "__main__":
    main()
