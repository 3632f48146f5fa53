#pragma once
// The English and Russian caption tables, and the pass that writes one of them
// into the live controls of all seven windows.
#include <QString>

namespace kv {

enum class Language { English, Russian };

void applyCaptions(Language lang);
// Only the names and descriptions that assistive tools read: the windows are
// created with their Russian texts, and these go with them.
void applyAccessibleNames(Language lang);
// A message of a window in the language last applied.
QString captionMessage(const char* window, const char* name);
// A row's text in the given language, looked up by window and control.
QString captionText(const char* window, const char* control, Language lang);

class Error;

// An error's text in the language whose captions the windows show, when it is
// one of the program's own messages; other texts come back unchanged.
QString messageText(const Error& e);

} // namespace kv
