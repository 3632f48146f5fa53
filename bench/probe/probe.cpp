// The program's side of the ratios that bench/ratios.sh prints: Korvalind's own
// windows, created as at start-up, timed the way the yardsticks are.
//
//   korvalind_probe seed ROOT [FILE]       first-run settings in ROOT, FilePath FILE
//   korvalind_probe lockbox                the locked main window, for
//                                          korvalind_pixelwait
//   korvalind_probe editor FILE [SMALL]    the editor opening FILE (then SMALL
//                                          after it)
//   korvalind_probe idle FILE              the editor holding FILE, untouched:
//                                          main-thread CPU per second
//   korvalind_probe serve-editor FILE      the editor holding FILE, for
//                                          korvalind_pixelwait
//   korvalind_probe serve-list FILE        the main window showing FILE, its
//                                          list holding the keys, for
//                                          korvalind_pixelwait
//   korvalind_probe mask N                 the chooser's "*.txt" mask over N names
//   korvalind_probe cell                   repaint of a row holding a 1 MB cell
//   korvalind_probe load FILE              File > Open of FILE: until the list
//                                          is painted
//   korvalind_probe add FILE SECTION KEY   Apply of Add record into FILE: peak
//                                          memory from the click to idle, the
//                                          file's size, and the time until the
//                                          list is painted again
//   korvalind_probe write FILE SECTION KEY VALUE
//                                          one record written, as Add record
//                                          writes it (a whole command, no display)
#include "Harness.h"

#include "CredentialList.h"
#include "MainForm_.h"
#include "WindowSet.h"
#include "add_.h"
#include "core/PasswordRecord.h"
#include "core/ProfileWriter.h"
#include "platform/MachineRoot.h"
#include "redactor_.h"
#include "settings/Registry.h"
#include "toolkit/FileLists.h"
#include "toolkit/Prompts.h"

#include <QEventLoop>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

namespace {

void seed(const QString& root, const QString& file) {
    kv::platform::setMachineRoot(root);
    kv::settings::Registry reg;
    kv::settings::writeFirstRunValues(reg);
    if (!file.isEmpty())
        kv::settings::writeAutoLoadPath(file);
}

void setInteger(const QString& name, int value) {
    kv::settings::Registry reg;
    reg.openKey(kv::settings::kProgramKey, true);
    reg.writeInteger(name, value);
}

// The window set as at start-up, the main window shown and activated.
bool startProgram() {
    // An error box must not stop the run: boxes are dropped, a question gets
    // its default answer.
    kv::ui::prompts::setCatcher(
        [](const kv::ui::ShownBox& box) { return int(box.answers.size()) - 1; });
    kv::createWindowSet();
    frm_main->show();
    frm_main->activateWindow();
    QElapsedTimer t;
    t.start();
    while (!frm_main->activationDone() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    return frm_main->activationDone();
}

int lockbox() {
    QTemporaryDir root;
    seed(root.path(), QString());
    setInteger(QStringLiteral("Lock"), 1);
    kv::storePassword(QStringLiteral("correct horse battery staple"));
    if (!startProgram())
        return 1;
    return bench::serveToPixelWatch(frm_main->ed_passw, frm_main->ed_passw);
}

int serveEditor(const QString& file) {
    QTemporaryDir root;
    seed(root.path(), file);
    if (!startProgram())
        return 1;
    frm_redactor->show();
    return bench::serveToPixelWatch(frm_redactor->mm_red->viewport(), frm_redactor->mm_red);
}

// The list showing the file as at start, for keys moving its current cell;
// another program may change the file meanwhile.
int serveList(const QString& file) {
    QTemporaryDir root;
    seed(root.path(), file);
    if (!startProgram())
        return 1;
    return bench::serveToPixelWatch(frm_main->str_vernat->viewport(), frm_main->str_vernat);
}

// The opening of FILE, then (for a second file) the next opening of SMALL.
int editor(const QString& file, const QString& small) {
    QTemporaryDir root;
    seed(root.path(), file);
    if (!startProgram())
        return 1;
    QWidget* view = frm_redactor->mm_red->viewport();
    const double open = bench::timeUntilPainted(view, [] { frm_redactor->show(); });
    if (small.isEmpty()) {
        std::printf("%.2f\n", open);
        return 0;
    }
    frm_redactor->hide();
    QApplication::processEvents();
    kv::settings::writeAutoLoadPath(small);
    const double next = bench::timeUntilPainted(view, [] { frm_redactor->show(); });
    std::printf("%.2f %.2f\n", open, next);
    return 0;
}

// The program's own event loop, which sleeps until something is due:
// QTest::qWait() looks for events every 10 ms, and would count its looking.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What the open editor costs while nobody touches it: the cursor blinks, and
// every blink repaints the line it stands in.
int idle(const QString& file) {
    QTemporaryDir root;
    seed(root.path(), file);
    if (!startProgram())
        return 1;
    frm_redactor->show();
    if (!QTest::qWaitForWindowExposed(frm_redactor))
        return 1;
    // The opening's own work is done by then: without a window manager, as
    // here, the windows ask for their places for two seconds, since no frame
    // ever comes.
    runEventsFor(3000);
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const double before = cpuMs();
    constexpr int kSeconds = 3;
    runEventsFor(kSeconds * 1000);
    std::printf("%.2f\n", (cpuMs() - before) / kSeconds);
    return 0;
}

int mask(int n) {
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("file%1.%2").arg(i, 5, 10, QChar(u'0')).arg(i % 2 ? "txt" : "dat");
    int hits = 0;
    const double ms = bench::medianMs(15, [&] {
        const kv::ui::FileMask mask(QStringLiteral("*.txt"));
        hits = 0;
        for (const QString& name : names)
            hits += mask.matches(name);
    });
    std::printf("%.3f\n", ms);
    return hits == n / 2 ? 0 : 1;
}

int cell() {
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("one.txt"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("[Site]\r\nlogin=" + QByteArray(1 << 20, 'w') + "\r\nother=x\r\n");
    }
    seed(root.path(), file);
    if (!startProgram() || !QTest::qWaitForWindowExposed(frm_main))
        return 1;
    QWidget* view = frm_main->str_vernat->viewport();
    const double ms = bench::medianMs(15, [view] { view->repaint(); });
    std::printf("%.3f\n", ms);
    return 0;
}

// File > Open as the user sees it: from the command to the list painted.
int load(const QString& file) {
    QTemporaryDir root;
    seed(root.path(), QString());
    if (!startProgram())
        return 1;
    const double ms = bench::timeUntilPaintDone(frm_main->str_vernat->viewport(),
                                                [&] { frm_main->list().loadWhole(file); });
    std::printf("%.2f\n", ms);
    return frm_main->str_vernat->rowCountShown() > 1 ? 0 : 1;
}

long long residentBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

// The peak of resident memory starts again from what is resident now.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out.flush());
}

// Add record's Apply in a list that shows the file: the peak of memory from the
// click to idle, over what the program held before any file was shown (the
// list itself counts, as does every copy the write and the reload make).
int add(const QString& file, const QString& section, const QString& key) {
    QTemporaryDir root;
    seed(root.path(), QString());
    if (!startProgram())
        return 1;
    QApplication::processEvents();
    const long long before = residentBytes();
    kv::settings::writeAutoLoadPath(file);
    frm_main->list().loadWhole(file);
    frm_add->show();
    QApplication::processEvents();
    frm_add->cmb_section->setEditText(section);
    frm_add->ed_name->setText(key);
    frm_add->ed_pass->setText(QStringLiteral("added-%1").arg(std::time(nullptr)));
    if (!resetPeak())
        return 1;
    const double ms = bench::timeUntilPaintDone(frm_main->str_vernat->viewport(),
                                                [] { frm_add->btn_rec->click(); });
    const long long peak = bench::peakRssBytes();
    std::printf("%lld %lld %.2f\n", peak - before, QFileInfo(file).size(), ms);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "write") == 0 && argc > 5) {
        // No display: the write alone, as one command.
        const auto text = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
        try {
            kv::writePrivateProfileString(text(3), text(4), text(5), text(2));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvalind"));
    const auto arg = [&](int i) { return i < argc ? QString::fromLocal8Bit(argv[i]) : QString(); };
    if (std::strcmp(what, "seed") == 0 && argc > 2) {
        seed(arg(2), arg(3));
        return 0;
    }
    if (std::strcmp(what, "lockbox") == 0)
        return lockbox();
    if (std::strcmp(what, "serve-editor") == 0 && argc > 2)
        return serveEditor(arg(2));
    if (std::strcmp(what, "serve-list") == 0 && argc > 2)
        return serveList(arg(2));
    if (std::strcmp(what, "idle") == 0 && argc > 2)
        return idle(arg(2));
    if (std::strcmp(what, "editor") == 0 && argc > 2)
        return editor(arg(2), arg(3));
    if (std::strcmp(what, "mask") == 0 && argc > 2)
        return mask(std::atoi(argv[2]));
    if (std::strcmp(what, "cell") == 0)
        return cell();
    if (std::strcmp(what, "load") == 0 && argc > 2)
        return load(arg(2));
    if (std::strcmp(what, "add") == 0 && argc > 4)
        return add(arg(2), arg(3), arg(4));
    std::fprintf(stderr,
                 "usage: %s seed ROOT [FILE]|lockbox|editor FILE [SMALL]|idle FILE|serve-editor "
                 "FILE|serve-list FILE|mask N|cell|load FILE|add FILE SECTION KEY|write FILE "
                 "SECTION KEY VALUE\n",
                 argv[0]);
    return 2;
}
