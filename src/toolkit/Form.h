#pragma once
// The one piece every window of the program is built on: its frame kind, its
// fixed size, Esc and Enter, an opening and a closing step that the window
// system's own shows and hides do not trigger, its designed place (set again
// once the window manager has framed it, and kept on the screen), and the
// keyboard focus: a window asks for it when it opens, and a modal window hands
// it back to the window it was opened from when it closes.
#include <QObject>
#include <QPointF>
#include <QSize>
#include <Qt>
#include <functional>

class QPushButton;
class QWidget;

namespace kv::ui {

// The frames the program's windows use.
inline constexpr Qt::WindowFlags kMainFrame =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
// A dialog frame: fixed, a title bar with a close button only.
inline constexpr Qt::WindowFlags kDialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

struct FormSetup {
    Qt::WindowFlags flags = kDialogFrame;
    // The fixed client size (below the menu bar); empty keeps the size the window has.
    QSize clientSize{};
    // Esc presses this button while it is enabled; Enter presses only a focused
    // push button (no button of these windows is the default one). Without a
    // cancel button the window's keys are left alone.
    QPushButton* cancel = nullptr;
    // Esc presses the cancel button only while a push button has the focus.
    bool escOnlyOnButtons = false;
    // The control that takes the keys at each opening, where the window starts
    // afresh; without it the one that had them at the last closing keeps them.
    QWidget* focusAtOpen = nullptr;
    // Each opening and each closing by the program.
    std::function<void()> onOpen{};
    std::function<void()> onClose{};
    // A placed window keeps its whole frame on the screen.
    bool keepOnScreen = true;
};

// Applies the setup; call it in the window's constructor after setupUi().
void setUpForm(QWidget* w, FormSetup setup);

// Places the frame's top left corner at target() now, and again at the first
// showing until the window manager has framed the window (its frame size, and
// the places of the windows it is placed against, are known only then).
// The target is exact: at a scale it may lie between the toolkit's pixels.
void placeFrame(QWidget* w, std::function<QPointF()> target);
// Where the window was last placed by placeFrame() (its current corner when it
// never was): the designed place, whether or not the user moved it since.
QPointF designedCorner(const QWidget* w);

// Asks the window manager to give the window the keyboard focus (once it is
// mapped, with the time of the last user event). Hidden windows are left alone.
void activate(QWidget* w);
// The window a box or file dialog speaks for: the open modal window, else the
// active window, else the program's main window.
QWidget* speakingWindow();
void setProgramWindow(QWidget* w);

// Always-on-top switched at once. The style re-creates the native window: it
// keeps its place, and a shown window is shown again and asks for the keys.
void setStaysOnTop(QWidget* w, bool on);

// A routine that belongs to start-up only: it runs once, at the window's first
// activation, or just after its first show where the window manager does not
// activate new windows (the window must not be left without what it sets up).
// Focus coming back from a dialog or from another program runs nothing.
class FirstActivation : public QObject {
public:
    FirstActivation(QWidget* window, std::function<void()> routine);
    bool done() const { return done_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void run();

    QWidget* window_;
    std::function<void()> routine_;
    bool done_ = false;
};

} // namespace kv::ui
