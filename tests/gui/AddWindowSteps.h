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

// Ctrl+A in the main window, the steps inside the Add record window.
inline bool inAddWindow(const std::function<void()>& steps) {
    if (!AppFixture::activateMain())
        return false;
    return AppFixture::inModal(
        frm_add, frm_add->btn_cencel,
        [] { QTest::keyClick(frm_main, Qt::Key_A, Qt::ControlModifier); }, steps);
}

// "[...]" in the open Add record window, the steps inside the Add section window.
inline bool inAddSectionWindow(const std::function<void()>& steps) {
    return AppFixture::inModal(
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
