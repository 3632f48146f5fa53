#pragma once
// The main window's menus and button bar as designed: the separators as items
// of their own, named like the others; the pictures from the image list; the
// File menu's default item in bold; the language items as radio items that
// may also both be unchecked.
#include "ui_MainForm_.h"

class QAction;

namespace kv {

struct MenuSeparators {
    QAction* N6;  // in File, above Edit file
    QAction* N8;  // in File, above Exit
    QAction* N25; // in Options > Protect, above Set password
};

MenuSeparators dressMainMenus(QWidget* window, Ui::Tfrm_main& controls);

} // namespace kv
