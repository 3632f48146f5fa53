#!/usr/bin/python3
"""An assistive client, as a screen reader is one: it listens to the program
over AT-SPI and prints what it hears and sees.

  atspi_client.py listen OUT    writes each text change (insert or delete, with
                                its text) and each name change, one a line, to
                                OUT until it is ended
  atspi_client.py tree APP      prints the tree of the application named APP:
                                one line a node, role|name|description|text|states
  atspi_client.py paths APP [act]
                                asks every object of APP at its own path over
                                D-Bus, not through the tree: each id in turn
                                from the first one, and every path an answer
                                names. Every method of every interface the
                                object has is called (names, text, table cells
                                by index, headers, actions, extents); one line
                                an answer, "path|interface.method|answer". With
                                "act" every action of every object is done too.
                                Ends with "objects N", or "lost the program" when
                                it stops answering.
  atspi_client.py listeners     prints the events assistive clients listen
                                for (a screen reader once it has started), one
                                a line
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import Atspi, Gio, GLib  # noqa: E402


def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def walk(node, depth, out):
    try:
        states = node.getState().getStates()
        words = sorted(pyatspi.stateToString(s) for s in states)
        out.append("%s%s|%s|%s|%s|%s" % ("  " * depth, node.getRoleName(), node.name,
                                          node.description, text_of(node), ",".join(words)))
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1, out)
    except Exception as e:  # a node that went away while read
        out.append("%s<gone: %s>" % ("  " * depth, e))


def tree(app_name):
    Atspi.set_timeout(2000, 5000)
    app = app_named(app_name)
    if app is None:
        print("no application named %s" % app_name, file=sys.stderr)
        return 2
    # Nothing from a cache: every read asks the program.
    app.set_cache_mask(Atspi.Cache.NONE)
    out = []
    walk(app, 0, out)
    print("\n".join(out))
    return 0


def listen(path):
    out = open(path, "a", buffering=1)

    def heard(event):
        kind = event.type
        data = event.any_data if isinstance(event.any_data, str) else ""
        try:
            role = event.source.getRoleName()
        except Exception:
            role = "?"
        out.write("%s|%s|%s\n" % (kind, role, data))

    pyatspi.Registry.registerEventListener(heard, "object:text-changed",
                                           "object:property-change:accessible-name")
    out.write("listening\n")
    pyatspi.Registry.start()
    return 0


# Object paths of Qt's bridge: ids are handed out in order from this one.
FIRST_ID = 2**31
PATH_PREFIX = "/org/a11y/atspi/accessible/"
# Ids of objects that went away are not given again: this many unanswered ids
# in a row end the walk.
GAP = 3000
A = "org.a11y.atspi."

# What is asked of each interface: (method, argument signature, arguments).
# A property is asked as "=Name". ROW and COL stand for each row and column of
# a table and one past the last, IDX for each child index and two past the
# last, OFF for each character offset.
ASKED = {
    A + "Accessible": [
        ("=Name", None, ()), ("=Description", None, ()), ("=Parent", None, ()),
        ("=ChildCount", None, ()), ("=Locale", None, ()), ("=AccessibleId", None, ()),
        ("GetRoleName", None, ()), ("GetLocalizedRoleName", None, ()), ("GetState", None, ()),
        ("GetAttributes", None, ()), ("GetIndexInParent", None, ()), ("GetChildren", None, ()),
        ("GetChildAtIndex", "(i)", ("IDX",)), ("GetRelationSet", None, ()),
        ("GetApplication", None, ()),
    ],
    A + "Component": [
        ("GetExtents", "(u)", (0,)), ("GetPosition", "(u)", (0,)), ("GetSize", None, ()),
        ("GetLayer", None, ()), ("GetMDIZOrder", None, ()), ("GetAlpha", None, ()),
        ("Contains", "(iiu)", (5, 5, 0)), ("GetAccessibleAtPoint", "(iiu)", (5, 5, 1)),
    ],
    A + "Text": [
        ("=CharacterCount", None, ()), ("=CaretOffset", None, ()),
        ("GetText", "(ii)", (0, -1)), ("GetTextAtOffset", "(iu)", ("OFF", 1)),
        ("GetTextBeforeOffset", "(iu)", ("OFF", 1)), ("GetTextAfterOffset", "(iu)", ("OFF", 1)),
        ("GetStringAtOffset", "(iu)", ("OFF", 0)), ("GetCharacterAtOffset", "(i)", ("OFF",)),
        ("GetAttributes", "(i)", (0,)), ("GetDefaultAttributes", None, ()),
        ("GetNSelections", None, ()), ("GetSelection", "(i)", (0,)),
        ("GetCharacterExtents", "(iu)", (0, 0)), ("GetRangeExtents", "(iiu)", (0, 1, 0)),
    ],
    A + "EditableText": [],
    A + "Value": [
        ("=CurrentValue", None, ()), ("=MinimumValue", None, ()), ("=MaximumValue", None, ()),
    ],
    A + "Image": [
        ("=ImageDescription", None, ()), ("GetImageExtents", "(u)", (0,)),
        ("GetImagePosition", "(u)", (0,)), ("GetImageSize", None, ()),
    ],
    A + "Action": [
        ("=NActions", None, ()), ("GetActions", None, ()),
    ],
    A + "Table": [
        ("=NRows", None, ()), ("=NColumns", None, ()), ("=Caption", None, ()),
        ("=Summary", None, ()), ("=NSelectedRows", None, ()), ("=NSelectedColumns", None, ()),
        ("GetSelectedRows", None, ()), ("GetSelectedColumns", None, ()),
        ("GetAccessibleAt", "(ii)", ("ROW", "COL")), ("GetIndexAt", "(ii)", ("ROW", "COL")),
        ("IsSelected", "(ii)", ("ROW", "COL")), ("GetRowExtentAt", "(ii)", ("ROW", "COL")),
        ("GetColumnExtentAt", "(ii)", ("ROW", "COL")),
        ("GetRowAtIndex", "(i)", ("IDX",)), ("GetColumnAtIndex", "(i)", ("IDX",)),
        ("GetRowColumnExtentsAtIndex", "(i)", ("IDX",)),
        ("GetRowDescription", "(i)", ("ROW",)), ("GetColumnDescription", "(i)", ("COL",)),
        ("GetRowHeader", "(i)", ("ROW",)), ("GetColumnHeader", "(i)", ("COL",)),
        ("IsRowSelected", "(i)", ("ROW",)), ("IsColumnSelected", "(i)", ("COL",)),
    ],
}


def accessibility_bus():
    address = Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
        GLib.VariantType("(s)"), 0, -1, None).unpack()[0]
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def listeners():
    events = accessibility_bus().call_sync(
        "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", A + "Registry",
        "GetRegisteredEvents", None, None, 0, 5000, None).unpack()[0]
    print("\n".join(sorted(set(name for _, name in events))))
    return 0


class Walker:
    def __init__(self, app_name, out):
        self.out = out
        self.bus = accessibility_bus()
        self.name = None
        for bus_name, path in self.raw("org.a11y.atspi.Registry", PATH_PREFIX + "root",
                                       A + "Accessible", "GetChildren")[0]:
            if self.raw(bus_name, path, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", (A + "Accessible", "Name")))[0] == app_name:
                self.name = bus_name

    def raw(self, bus_name, path, interface, method, args=None):
        return self.bus.call_sync(bus_name, path, interface, method, args, None, 0, 5000,
                                  None).unpack()

    # An answer, or None when the object does not answer this call.
    def call(self, path, interface, method, signature=None, args=()):
        try:
            if method.startswith("="):
                return self.raw(self.name, path, "org.freedesktop.DBus.Properties", "Get",
                                GLib.Variant("(ss)", (interface, method[1:])))[0]
            variant = GLib.Variant(signature, tuple(args)) if signature else None
            return self.raw(self.name, path, interface, method, variant)
        except GLib.Error as e:
            if "NoReply" in str(e) or "ServiceUnknown" in str(e) or "Disconnected" in str(e):
                raise ProgramLost(str(e))
            return None

    def alive(self):
        try:
            self.raw("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "GetNameOwner", GLib.Variant("(s)", (self.name,)))
            return True
        except GLib.Error:
            return False

    def say(self, path, what, answer):
        self.out.write("%s|%s|%r\n" % (path[len(PATH_PREFIX):], what, answer))

    # Every call of ASKED that the object has, with the ranges its answers give.
    def ask(self, path, interfaces, act):
        found = []
        rows = cols = children = chars = 0
        for interface in interfaces:
            if interface not in ASKED:
                continue
            short = interface[len(A):]
            for method, signature, args in ASKED[interface]:
                ranges = {"ROW": range(rows + 1), "COL": range(cols + 1),
                          "IDX": list(range(children)) + [children, children + 1000],
                          "OFF": range(min(chars, 64))}
                for filled in expand(args, ranges):
                    answer = self.call(path, interface, method, signature, filled)
                    self.say(path, "%s.%s%s" % (short, method, list(filled) or ""), answer)
                    found += paths_in(answer)
                    if method == "=ChildCount":
                        children = answer or 0
                    elif method == "=NRows":
                        rows = answer or 0
                    elif method == "=NColumns":
                        cols = answer or 0
                    elif method == "=CharacterCount":
                        chars = answer or 0
            if short == "Action" and act:
                count = self.call(path, interface, "=NActions") or 0
                for i in range(count):
                    self.say(path, "Action.DoAction[%d]" % i,
                             self.call(path, interface, "DoAction", "(i)", (i,)))
        return found

    def walk(self, act):
        seen = set()
        queue = []
        next_id = FIRST_ID
        misses = 0
        while misses < GAP or queue:
            if queue:
                path = queue.pop()
            else:
                path = PATH_PREFIX + str(next_id)
                next_id += 1
            if path in seen or not path.startswith(PATH_PREFIX) or path.endswith("/null"):
                continue
            seen.add(path)
            interfaces = self.call(path, A + "Accessible", "GetInterfaces")
            if interfaces is None:
                misses += 1
                continue
            misses = 0
            self.say(path, "Accessible.GetInterfaces", interfaces[0])
            queue += [p for p in self.ask(path, interfaces[0], act) if p not in seen]
        return len([p for p in seen])


class ProgramLost(Exception):
    pass


def expand(args, ranges):
    combos = [[]]
    for a in args:
        values = ranges[a] if isinstance(a, str) else [a]
        combos = [c + [v] for c in combos for v in values]
    return combos


def paths_in(answer):
    if isinstance(answer, str):
        return [answer] if answer.startswith(PATH_PREFIX) else []
    if isinstance(answer, (list, tuple)):
        return [p for a in answer for p in paths_in(a)]
    return []


def paths(app_name, act):
    out = sys.stdout
    walker = Walker(app_name, out)
    if walker.name is None:
        print("no application named %s" % app_name, file=sys.stderr)
        return 2
    try:
        count = walker.walk(act)
    except ProgramLost as e:
        out.write("lost the program: %s\n" % e)
        return 1
    if not walker.alive():
        out.write("lost the program\n")
        return 1
    out.write("objects %d\n" % count)
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["listeners"]:
        sys.exit(listeners())
    if len(sys.argv) in (3, 4) and sys.argv[1] == "paths":
        sys.exit(paths(sys.argv[2], sys.argv[3:] == ["act"]))
    if len(sys.argv) == 3 and sys.argv[1] == "listen":
        sys.exit(listen(sys.argv[2]))
    if len(sys.argv) == 3 and sys.argv[1] == "tree":
        sys.exit(tree(sys.argv[2]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
