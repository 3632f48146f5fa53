#pragma once
// Message boxes of the program.
#include <QString>
#include <functional>

class QWidget;

namespace kv::ui {

enum class BoxKind { Error, Message };

// A box as it is shown.
struct ShownBox {
    BoxKind kind;
    QString caption;
    QString text;
    QString owner; // the object name of the window the box belongs to
};

// Error icon, OK button, the application title as caption.
void errorBox(const QString& text);
// Plain box with an OK button, the application title as caption.
void messageBox(const QString& text);

namespace prompts {
// While one lives, boxes are not shown but written to stderr: for what runs
// as the program is ended from outside, when nobody may be there to answer.
class Unattended {
public:
    Unattended();
    ~Unattended();
    Unattended(const Unattended&) = delete;
    Unattended& operator=(const Unattended&) = delete;
};

// While one is set, every box is handed to it in place of the screen and
// returns at once, as answered with OK. An empty one shows boxes again.
void setCatcher(std::function<void(const ShownBox&)> catcher);
} // namespace prompts

} // namespace kv::ui
