#pragma once
// Process-wide safety settings of the program.

namespace kv::platform {

// No core dumps: a dump of this process would hold the passwords it showed
// and the master password typed into it. Also keeps other processes of the
// same user from attaching to it. True when both settings took.
bool disableCoreDumps();

// The calling thread yields to the others of the program (nice 10): work done
// behind the window never takes the window's thread's turn on a busy machine.
void yieldToTheWindow();

} // namespace kv::platform
