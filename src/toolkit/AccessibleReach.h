#pragma once
// What assistive tools can reach of the program: only what is shown. Each
// object answers them at a path of its own, not only through the tree, so a
// control that is hidden (the locked list, a closed dialog and its boxes, a
// hidden menu item) is answered for by a stand-in that holds no text, no
// children and no actions; the control's own interface comes back when it is
// shown again.
class QAction;
class QObject;

namespace kv::ui {

// Once, before the windows are made.
void keepHiddenOutOfReach();

// A widget while it is shown; a menu item while it and the menus it sits in
// are not hidden.
bool withinReach(const QObject* object);

// For a factory of interfaces: whether the object's own interface may be made
// now. Out of reach a stand-in is made instead, and from the first question
// on the object's interface follows its reach.
bool ownInterfaceAllowed(QObject* object);

// A command may run: its item is enabled and within reach. Hidden items of
// a menu exported to another process (the tray's menu) are still sent events.
bool mayRun(const QAction* item);

} // namespace kv::ui
