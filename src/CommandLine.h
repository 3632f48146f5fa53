#pragma once
// The two arguments a packager and a user expect, answered before anything
// else is touched: no display, no settings, no files.
#include <optional>

namespace kv {

// "--help" or "--version" anywhere before a "--": prints the answer on stdout
// and gives the exit code. Any other argument is ignored: nullopt, start as usual.
std::optional<int> answerCommandLine(int argc, char** argv);

} // namespace kv
