#pragma once
// The fixed set of windows: created in this order at start-up because later
// windows read the position and size of earlier ones, and the one place that
// wires them to each other.
class Tfrm_main;
class Tfrm_add;
class Tfrm_options;
class Tfrm_redactor;
class Tfrm_about;
class Tfrm_addsec;
class Tfrm_setpass;

namespace kv {

void createWindowSet();
// The same in two steps, so that start-up can show the main window before it
// makes the dialogs, which nothing shows before the event loop runs.
void createMainWindow();
void createDialogs();
void destroyWindowSet();

} // namespace kv

// The seven windows while the set exists, null before and after.
extern Tfrm_main* frm_main;
extern Tfrm_add* frm_add;
extern Tfrm_options* frm_options;
extern Tfrm_redactor* frm_redactor;
extern Tfrm_about* frm_about;
extern Tfrm_addsec* frm_addsec;
extern Tfrm_setpass* frm_setpass;
