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
#include <memory>

namespace kvtest {

inline QString sectionsFile() { return kv::platform::windowsDirectory() + "/sections.ini"; }

// Runs the steps once `w` is the modal window, from inside its loop.
inline void whenModalIs(QWidget* w, std::function<void()> steps) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, w, steps = std::move(steps)] {
        const bool ready = QApplication::activeModalWidget() == w;
        if (ready || ++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            if (ready)
                steps();
        }
    });
    timer->start(5);
}

// Closes a window the steps left open, so that the opener's exec() returns.
inline void cancelIfOpen(QDialog* w, QPushButton* cancel) {
    if (w->isVisible())
        QTest::mouseClick(cancel, Qt::LeftButton);
}

// Ctrl+A in the main window, the steps inside the Add record window, then Cancel
// if the steps left it open. True when the steps ran.
inline bool inAddWindow(const std::function<void()>& steps) {
    bool ran = false;
    whenModalIs(frm_add, [&] {
        ran = true;
        steps();
        cancelIfOpen(frm_add, frm_add->btn_cencel);
    });
    frm_main->activateWindow();
    QTest::keyClick(frm_main, Qt::Key_A, Qt::ControlModifier);
    return ran;
}

// "[...]" in the open Add record window, the steps inside the Add section window.
inline bool inAddSectionWindow(const std::function<void()>& steps) {
    bool ran = false;
    whenModalIs(frm_addsec, [&] {
        ran = true;
        steps();
        cancelIfOpen(frm_addsec, frm_addsec->btn_cencel);
    });
    QTest::mouseClick(frm_add->btn_addsec, Qt::LeftButton);
    return ran;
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
