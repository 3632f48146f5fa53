#pragma once
// The fixed set of windows, created in this order at start-up because later
// windows read the position and size of earlier ones.
namespace kv {

void createWindowSet();
void destroyWindowSet();
// Called when the main window has closed: the program ends.
void windowSetClosed();
// Tests replace the ending of the program by a flag.
void setEndHandler(void (*handler)());

} // namespace kv
