#pragma once
// Message boxes of the program. Tests switch them to scripted mode: nothing is
// shown, every box is recorded and answered at once.
#include <QString>
#include <QVector>

class QWidget;

namespace kv::ui {

enum class BoxKind { Error, Message };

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

void setScripted(bool on);
bool scripted();
const QVector<ShownBox>& shown();
void clearShown();
} // namespace prompts

} // namespace kv::ui
