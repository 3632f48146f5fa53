#pragma once
// Steps shared by the tests of the Add record and Add section windows: open a
// window the way the user does and act inside its modal loop.
#include "AppFixture.h"

#include "MainForm_.h"
#include "add_.h"
#include "addsec_.h"
#include "platform/MachineRoot.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace kvtest {

inline QString sectionsFile() {
    return kv::platform::windowsDirectory() + "/sections.ini";
}

// Runs the steps once `w` is the modal window, from inside its loop. The
// returned poller is deleted by the caller if the window never came.
inline QTimer* whenModalIs(QWidget* w, std::function<void()> steps) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, w, steps = std::move(steps)] {
        if (QApplication::activeModalWidget() != w)
            return;
        timer->stop();
        steps();
    });
    timer->start(5);
    return timer;
}

// Opens a window by `open` (which returns when the window has closed), runs the
// steps inside it, then presses its cancel button if the steps left it open.
// True when the steps ran.
inline bool inModal(QDialog* w, QPushButton* cancel, const std::function<void()>& open,
                    const std::function<void()>& steps) {
    bool ran = false;
    QTimer* poller = whenModalIs(w, [&] {
        ran = true;
        steps();
        if (w->isVisible())
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    open();
    delete poller;
    return ran;
}

// Ctrl+A in the main window, the steps inside the Add record window.
inline bool inAddWindow(const std::function<void()>& steps) {
    frm_main->activateWindow();
    if (!QTest::qWaitForWindowActive(frm_main))
        return false;
    return inModal(
        frm_add, frm_add->btn_cencel,
        [] { QTest::keyClick(frm_main, Qt::Key_A, Qt::ControlModifier); }, steps);
}

// "[...]" in the open Add record window, the steps inside the Add section window.
inline bool inAddSectionWindow(const std::function<void()>& steps) {
    return inModal(
        frm_addsec, frm_addsec->btn_cencel,
        [] { QTest::mouseClick(frm_add->btn_addsec, Qt::LeftButton); }, steps);
}

inline void typeRecord(const QString& section, const QString& name, const QString& pass) {
    QLineEdit* box = frm_add->cmb_section->lineEdit();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier); // over what the box held
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, section);
    QTest::keyClicks(frm_add->ed_name, name);
    QTest::keyClicks(frm_add->ed_pass, pass);
}

inline QStringList sectionEntries() {
    QStringList out;
    for (int i = 0; i < frm_add->cmb_section->count(); ++i)
        out << frm_add->cmb_section->itemText(i);
    return out;
}

} // namespace kvtest
