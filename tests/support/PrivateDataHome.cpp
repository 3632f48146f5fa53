// Tests never write into the data folder of the user who runs them: before any
// test starts, the data home is a fresh folder of the test process's own.
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

const bool g_dataHome = [] {
    static QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    return home.isValid();
}();

} // namespace
