#include "toolkit/Prompts.h"

#include "platform/gui/WindowFunctions.h"
#include "toolkit/Form.h"
#include "toolkit/Geometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace kv::ui {

namespace {

std::function<int(const ShownBox&)> g_catcher;
int g_unattended = 0;

QString caption() {
    return QGuiApplication::applicationDisplayName();
}

// Whether the window manager has put the window where it stays: mapped, and on
// X11 framed (until then its place may still change).
bool placed(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle && handle->isExposed() &&
           (QGuiApplication::platformName() != QLatin1String("xcb") ||
            w->frameGeometry().size() != w->size());
}

// A box is centred over its window. At start-up that window may have been shown
// a moment ago and not be placed yet; centred over the place it does not have,
// the box would stand in the screen's corner. So wait (taking no keys or
// clicks meanwhile) until it is placed, and less long once it is mapped, for a
// session without a window manager never frames it.
void waitUntilPlaced(const QWidget* w) {
    constexpr int kPlacedMs = 2000;
    constexpr int kFramedAfterMapMs = 300;
    QElapsedTimer waited;
    waited.start();
    qint64 mappedAt = -1;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!w->isVisible() || placed(w) || waited.elapsed() > kPlacedMs)
            return loop.quit();
        const QWindow* handle = w->windowHandle();
        if (mappedAt < 0 && handle && handle->isExposed())
            mappedAt = waited.elapsed();
        if (mappedAt >= 0 && waited.elapsed() - mappedAt > kFramedAfterMapMs)
            loop.quit();
    });
    poll.start(10);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The box's frame centred over its window's frame where the window manager
// put it, or over the screen before that window is shown, and kept in the
// work area: a window in the screen's corner would have the box stand over
// the edge. Until the box is framed its outer size is its own size.
QPointF centredFrame(const QWidget* box, const QWidget* owner) {
    QRectF over = primaryScreenArea();
    if (owner && owner->isVisible())
        over = outerRect(owner);
    const QSizeF size = outerRect(box).size().expandedTo(box->sizeHint());
    const QPointF centred = over.center() - QPointF(size.width(), size.height()) / 2;
    return withinWorkArea(centred, size);
}

// The box belongs to the window it speaks for: the window manager keeps it
// above that window, also one that stays on top, and the box hands the keys
// back to it when it closes.
int show(BoxKind kind, const QString& text, const QStringList& answers = {}) {
    QPointer<QWidget> owner = speakingWindow();
    const int byDefault = int(answers.size()) - 1;
    if (g_catcher)
        return g_catcher({kind, caption(), text, owner ? owner->objectName() : QString(), answers});
    if (g_unattended > 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption()), qPrintable(text));
        return byDefault;
    }
    const QMessageBox::Icon icon = kind == BoxKind::Error      ? QMessageBox::Critical
                                   : kind == BoxKind::Question ? QMessageBox::Warning
                                                               : QMessageBox::NoIcon;
    QMessageBox box(icon, caption(), text,
                    answers.isEmpty() ? QMessageBox::Ok : QMessageBox::NoButton, owner);
    QList<QPushButton*> buttons;
    for (const QString& answer : answers)
        buttons.append(box.addButton(answer, buttons.size() == byDefault
                                                 ? QMessageBox::RejectRole
                                                 : QMessageBox::AcceptRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(buttons.last());
        box.setEscapeButton(buttons.last());
    }
    box.setWindowModality(Qt::ApplicationModal);
    platform::setNoTaskbarButton(&box); // like every other window of the program
    // Before the window it speaks for is shown (at start-up), the box stands in
    // the middle of the screen.
    if (owner && owner->isVisible() && !placed(owner))
        waitUntilPlaced(owner);
    box.adjustSize();
    placeFrame(&box, [&box, owner] { return centredFrame(&box, owner); });
    QTimer::singleShot(0, &box, [&box] { activate(&box); });
    box.exec();
    activate(owner);
    const auto chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return chosen < 0 ? byDefault : int(chosen);
}

} // namespace

void errorBox(const QString& text) {
    show(BoxKind::Error, text);
}

void messageBox(const QString& text) {
    show(BoxKind::Message, text);
}

int questionBox(const QString& text, const QStringList& answers) {
    return show(BoxKind::Question, text, answers);
}

namespace prompts {

Unattended::Unattended() {
    ++g_unattended;
}
Unattended::~Unattended() {
    --g_unattended;
}

void setCatcher(std::function<int(const ShownBox&)> catcher) {
    g_catcher = std::move(catcher);
}

} // namespace prompts

} // namespace kv::ui
