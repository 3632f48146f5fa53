/*
 * Walks the arguments in order and lets the first known one decide: its fixed text goes through
 * one print helper, whose result becomes the exit code.
 */
#include "CommandLine.h"

#include <cstdio>
#include <cstring>

namespace kv {

namespace {

const char kHelp[] = "Usage: korvalind [--help | --version]\n"
                     "\n"
                     "Keeps logins and passwords in a small list; a click on a cell copies it\n"
                     "to the clipboard. Everything else is set in the program's Options menu.\n"
                     "\n"
                     "The first run is in Russian: Настройки > Язык > English (Ctrl+Alt+E)\n"
                     "switches to English. The window needs a graphical session (X11) with a\n"
                     "window manager.\n"
                     "\n"
                     "  --help     print this help and end\n"
                     "  --version  print the version and end\n"
                     "\n"
                     "Any other argument is ignored.\n";

// Joined at compile time, so KORVALIND_VERSION must be a string literal.
const char kVersion[] = "Korvalind " KORVALIND_VERSION "\n";

// A full disk or a closed pipe on stdout is a failure, not an answer.
int print(const char* text) {
    // fputs may only fill stdout's buffer, so a full disk can first show at the flush; without it
    // the exit code would be 0 despite lost output.
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fputs("korvalind: cannot write to standard output\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
    // Starts past the program name; "--version --help" prints the version alone.
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0)
            return print(kHelp);
        if (std::strcmp(argv[i], "--version") == 0)
            return print(kVersion);
    }
    return std::nullopt;
}

} // namespace kv
