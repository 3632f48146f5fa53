// gtest main for tests that drive real widgets on the offscreen platform.
#include "toolkit/FormLook.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvalind"));
    QApplication::setQuitOnLastWindowClosed(false);
    kv::ui::useProgramStyle();
    kv::ui::useProgramFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
