#pragma once
// The fixed set of windows, created in this order because later windows read
// the position and size of earlier ones.
namespace kv {

void createWindowSet();
// The same in two steps, so that start-up can show the main window before it
// makes the dialogs, which nothing shows before the event loop runs.
void createMainWindow();
void createDialogs();
void destroyWindowSet();
// Called when the main window has closed: the program ends.
void windowSetClosed();
// Tests replace the ending of the program by a flag.
void setEndHandler(void (*handler)());

} // namespace kv
