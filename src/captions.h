#pragma once
// The caption rows, as data: a text for each language of the language table
// (base/Languages.h). Each window writes its own rows into its controls
// (WindowTexts.h); the program's own messages are worded here by their id.
#include "base/Languages.h"
#include "base/Message.h"

#include <QString>
#include <QStringList>
#include <span>

namespace kv {

// Name and Description are what assistive tools read for a control whose
// caption, label or hint does not say what it is. LockedTitle is the window's
// caption while it is locked, set at start-up and by no switch.
enum class Prop { Caption, Hint, Filter, Placeholder, Name, Description, LockedTitle };

struct CaptionRow {
    const char* window;  // objectName of the window
    const char* control; // objectName of the control; nullptr for the window itself
    Prop prop;
    const char* texts[kLanguageCount];

    QString text(Language lang) const;
};

// A control made in code, with the text it is laid out with.
struct LaidOutText {
    const char* window;
    const char* control;
    const char* text;
};
QString laidOutText(const char* window, const char* control);

// The rows, in the order they are applied.
std::span<const CaptionRow> captionRows();
// A row's text in the given language, looked up by window, control and property.
QString captionText(const char* window, const char* control, Prop prop, Language lang);

class Error;

// One of the program's own messages in the given language, its "%s" filled in.
QString messageText(Message id, const QStringList& args, Language lang);
// An error's text in the given language when it is one of the program's own
// messages; other texts come back unchanged.
QString messageText(const Error& e, Language lang);

} // namespace kv
