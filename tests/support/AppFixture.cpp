#include "AppFixture.h"
#include "ScriptedPrompts.h"

#include "MainForm_.h"
#include "WindowSet.h"
#include "platform/MachineRoot.h"
#include "platform/gui/Clipboard.h"
#include "settings/Registry.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Geometry.h"
#include "toolkit/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

namespace kvtest {

namespace {
// Shared by every test in the process, so SetUp() clears it.
bool g_ended = false;
void markEnded() {
    g_ended = true;
}
} // namespace

void AppFixture::SetUp() {
    kv::platform::setMachineRoot(machine.path());
    kvtest::prompts::setScripted(true);
    kvtest::prompts::clearShown();
    kvtest::dialogs::clearScript(); // no answer of an earlier test is left over
    kvtest::dialogs::setScripted(true);
    g_ended = false;
    kv::platform::setClipboardText(QStringLiteral("<before>"));
}

void AppFixture::TearDown() {
    // Stopped first: the event processing below could otherwise fire a poller whose steps refer to
    // variables of the finished test.
    stopPendingPollers();
    kv::destroyWindowSet();
    kvtest::dialogs::clearScript();
    QApplication::processEvents();
    kv::platform::setMachineRoot(QString());
}

void AppFixture::create() {
    // Windows that already exist are kept, so a test may call create(), change something and then
    // call start().
    if (!frm_main) {
        kv::createWindowSet();
        frm_main->closed = markEnded; // the program's end, seen as a flag
    }
}

void AppFixture::start() {
    create();
    frm_main->show();
    frm_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([] { return frm_main->activationDone(); }));
    QApplication::processEvents();
}

void AppFixture::closeMain() {
    frm_main->close();
    QApplication::processEvents();
}

bool AppFixture::ended() const {
    return g_ended;
}

void AppFixture::startWithPath(const QString& path) {
    // Seeded first, so that the path written next has the last word.
    seedFirstRunSettings();
    setString(QStringLiteral("FilePath"), path);
    start();
}

void AppFixture::startWithFile(const QByteArray& content) {
    cred = files.write(QStringLiteral("creds.txt"), content);
    startWithPath(cred);
}

QByteArray AppFixture::credBytes() const {
    return readBytes(cred);
}

void AppFixture::startShowingAnEmptyLineWithTheButtonBar() {
    const QString path = files.write(QStringLiteral("c.txt"), "a=1\r\n\r\nb=2\r\n");
    seedFirstRunSettings();
    setString(QStringLiteral("FilePath"), path);
    setInteger(QStringLiteral("Buttons"), 1);
    start();
    // The answer must be queued before the key press, because a scripted dialog finding none is
    // cancelled at once.
    kvtest::dialogs::queueAnswer(path);
    QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
}

bool AppFixture::inWindowOpenedBy(QWidget* window, QAbstractButton* cancel, Qt::Key key,
                                  Qt::KeyboardModifiers mods, const std::function<void()>& steps) {
    EXPECT_TRUE(activateMain());
    return inModal(
        window, cancel, [&] { QTest::keyClick(frm_main, key, mods); }, steps);
}

bool AppFixture::activateMain() {
    frm_main->activateWindow();
    return QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; });
}

bool AppFixture::inModal(QWidget* w, QAbstractButton* cancel, const std::function<void()>& open,
                         const std::function<void()>& steps) {
    bool ran = false;
    const QPointer<QTimer> look = whenModalIs([w](QWidget* modal) { return modal == w; },
                                              [&](QWidget*) {
                                                  ran = true;
                                                  steps();
                                                  if (w->isVisible())
                                                      QTest::mouseClick(cancel, Qt::LeftButton);
                                              });
    open();
    delete look.data(); // when the window never came, nothing runs later
    return ran;
}

void AppFixture::seedFirstRunSettings() {
    kv::settings::Registry r;
    kv::settings::writeFirstRunValues(r);
}

void AppFixture::setString(const QString& name, const QString& value) {
    kv::settings::Registry r;
    r.openKey(kv::settings::kProgramKey, true);
    r.writeString(name, value);
}

void AppFixture::setInteger(const QString& name, int value) {
    kv::settings::Registry r;
    r.openKey(kv::settings::kProgramKey, true);
    r.writeInteger(name, value);
}

void AppFixture::deleteValue(const QString& name) {
    kv::settings::Registry r;
    r.openKey(kv::settings::kProgramKey, true);
    r.deleteValue(name);
}

QString AppFixture::hiveText() const {
    return QString::fromUtf8(readBytes(kv::platform::hivePath()));
}

QStringList AppFixture::listRows() const {
    QStringList rows;
    // A row with login "a" and pass "1" becomes "a|1", and a row with both cells empty becomes
    // "|".
    for (int r = 0; r < frm_main->str_vernat->rowCountShown(); ++r)
        rows << frm_main->str_vernat->cellText(0, r) + QLatin1Char('|') +
                    frm_main->str_vernat->cellText(1, r);
    return rows;
}

void AppFixture::clickCell(int col, int row) {
    auto* grid = frm_main->str_vernat;
    // The model takes the row first, the reverse of this method's parameters. The rectangle is in
    // viewport coordinates, so the click goes to the viewport and not to the grid itself.
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
}

QStringList AppFixture::shownTexts() const {
    QStringList out;
    for (const auto& b : kvtest::prompts::shown())
        out << b.text;
    return out;
}

QStringList AppFixture::shownErrors() const {
    QStringList out;
    for (const auto& b : kvtest::prompts::shown())
        if (b.kind == kv::ui::BoxKind::Error)
            out << b.text;
    return out;
}

namespace {
// Pollers still waiting for a modal window; a test's end stops them, so none
// outlives its test (or the variables its steps refer to).
QList<QPointer<QTimer>>& pendingPollers() {
    // A poller that deleted itself stays here as a null QPointer until stopPendingPollers() clears
    // the list.
    static QList<QPointer<QTimer>> all;
    return all;
}
} // namespace

QPointer<QTimer> AppFixture::whenModalIs(std::function<bool(QWidget*)> is,
                                         std::function<void(QWidget*)> steps) {
    auto* timer = new QTimer;
    pendingPollers().append(timer);
    auto tries = std::make_shared<int>(0);
    QObject::connect(
        timer, &QTimer::timeout, [timer, tries, is = std::move(is), steps = std::move(steps)] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool found = modal && is(modal);
            // The steps type and read the focus, so they wait until the
            // window has the keys too, not only until it is shown.
            const bool active = found && QApplication::activeWindow() == modal->window();
            if (!active && ++*tries <= 1000)
                return;
            timer->stop();
            timer->deleteLater();
            if (found)
                steps(modal);
        });
    timer->start(5);
    return timer;
}

void AppFixture::whenModal(std::function<void()> steps) {
    whenModalIs([](QWidget*) { return true; }, [steps = std::move(steps)](QWidget*) { steps(); });
}

void AppFixture::stopPendingPollers() {
    for (const QPointer<QTimer>& t : pendingPollers())
        if (t) {
            t->stop();
            delete t.data();
        }
    pendingPollers().clear();
}

bool AppFixture::moveMainTo(int left, int top) {
    return QTest::qWaitFor([=] {
        kv::ui::moveOuter(frm_main, left, top);
        QTest::qWait(50); // long enough for a placement that was on its way
        return kv::ui::outerLeft(frm_main) == left && kv::ui::outerTop(frm_main) == top;
    });
}

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace kvtest
