#pragma once
// Message boxes of the program.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kv::ui {

enum class BoxKind { Error, Message, Question };

// A box as it is shown.
struct ShownBox {
    BoxKind kind;
    QString caption;
    QString text;
    QString owner;       // the object name of the window the box belongs to
    QStringList answers; // a question's buttons, in order
};

// Error icon, OK button, the application title as caption.
void errorBox(const QString& text);
// Plain box with an OK button, the application title as caption.
void messageBox(const QString& text);
// A question with a warning icon and a button for each answer; the last answer
// is the default one and Esc's. Gives the index of the answer chosen.
int questionBox(const QString& text, const QStringList& answers);

namespace prompts {
// While one lives, boxes are not shown but written to stderr: for what runs
// as the program is ended from outside, when nobody may be there to answer
// (a question gets its default answer).
class Unattended {
public:
    Unattended();
    ~Unattended();
    Unattended(const Unattended&) = delete;
    Unattended& operator=(const Unattended&) = delete;
};

// While one is set, every box is handed to it in place of the screen and
// returns at once with the answer it gives (a question's index; other boxes
// have OK alone). An empty one shows boxes again.
void setCatcher(std::function<int(const ShownBox&)> catcher);
} // namespace prompts

} // namespace kv::ui
