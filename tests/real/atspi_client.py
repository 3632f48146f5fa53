#!/usr/bin/python3
"""An assistive client, as a screen reader is one: it listens to the program
over AT-SPI and prints what it hears and sees.

  atspi_client.py listen OUT    writes each text change (insert or delete, with
                                its text) and each name change, one a line, to
                                OUT until it is ended
  atspi_client.py tree APP      prints the tree of the application named APP:
                                one line a node, role|name|description|text|states
"""
import sys

import pyatspi
from gi.repository import Atspi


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


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "listen":
        sys.exit(listen(sys.argv[2]))
    if len(sys.argv) == 3 and sys.argv[1] == "tree":
        sys.exit(tree(sys.argv[2]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
