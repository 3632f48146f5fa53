// Bare Qt programs doing what one part of Korvalind does, nothing more: the
// other side of each ratio that bench/ratios.sh prints.
//
//   korvalind_yardstick window            a bare window, shown (start-up time)
//   korvalind_yardstick widgets           a bare main window with the program's
//                                         widgets, menus and fonts, shown
//   korvalind_yardstick lockbox           a bare password box, for korvalind_pixelwait
//   korvalind_yardstick plaintext FILE    a bare QPlainTextEdit given a file
//   korvalind_yardstick regex N           one regular expression over N names
//   korvalind_yardstick split FILE        a naive std::string split: bytes a line
#include "Harness.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

int window(QApplication& app) {
    QWidget w;
    w.resize(224, 246);
    w.show();
    return app.exec();
}

// What the main window holds, built the plain way: the menu bar with its six
// menus and fifteen items, the two-column list, five bar buttons, the lock
// box with its button and label, the tray's menu, and the same two faces.
int widgets(QApplication& app) {
    for (const char* file : {"ms_sans_serif.ttf", "tahoma.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral(KORVALIND_FONT_DIR "/") +
                                          QLatin1String(file));
    QFont menus(QStringLiteral("Tahoma"));
    menus.setPixelSize(11);
    QApplication::setFont(menus);
    QMainWindow w;
    QFont form(QStringLiteral("MS Sans Serif"));
    form.setPixelSize(11);
    w.setFont(form);
    w.setWindowTitle(QStringLiteral("Korvalind"));
    auto item = [](QMenu* menu, const char* text, const char* keys, bool checkable = false) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        a->setCheckable(checkable);
    };
    QMenuBar* bar = w.menuBar();
    bar->setFont(menus);
    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    item(file, "Открыть", "Ctrl+O");
    item(file, "Новый", "Ctrl+N");
    file->addSeparator();
    item(file, "Добавить запись", "Ctrl+A");
    item(file, "Редактировать", "Ctrl+R");
    file->addSeparator();
    item(file, "Выход", "Alt+X");
    QMenu* settings = bar->addMenu(QStringLiteral("Настройки"));
    item(settings, "Путь к файлу", "Ctrl+F");
    item(settings, "Кнопки", "Ctrl+B", true);
    item(settings, "Очищать буфер обмена", "Ctrl+Alt+C", true);
    QMenu* place = settings->addMenu(QStringLiteral("Положение окна"));
    item(place, "Программа AlwaysOnTop", "Ctrl+Alt+O", true);
    item(place, "Запоминать положение", "Ctrl+Alt+M", true);
    QMenu* lock = settings->addMenu(QStringLiteral("Защита"));
    item(lock, "На запуск", "Ctrl+Alt+L", true);
    lock->addSeparator();
    item(lock, "Задать пароль", "Ctrl+Alt+S");
    QMenu* language = settings->addMenu(QStringLiteral("Язык"));
    item(language, "Russian", "Ctrl+Alt+R", true);
    item(language, "English", "Ctrl+Alt+E", true);
    bar->addMenu(QStringLiteral("Справка"))->addAction(QStringLiteral("О..."));
    QMenu tray;
    for (const char* text : {"Показать", "Добавить запись", "Выход"})
        tray.addAction(QString::fromUtf8(text));

    auto* client = new QWidget(&w);
    w.setCentralWidget(client);
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Логин"), QStringLiteral("Пароль")});
    auto* list = new QTableView(client);
    list->setModel(&model);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setFixedHeight(18);
    list->verticalHeader()->setDefaultSectionSize(18);
    list->setColumnWidth(0, 99);
    list->setGeometry(0, 0, 224, 220);
    for (int i = 0; i < 5; ++i) {
        auto* button = new QToolButton(client);
        button->setGeometry(i * 25, 222, 23, 22);
        button->setToolTip(QStringLiteral("Кнопка"));
    }
    auto* box = new QLineEdit(client);
    box->setEchoMode(QLineEdit::Password);
    box->setGeometry(8, 8, 129, 21);
    box->hide();
    auto* ok = new QPushButton(QStringLiteral("OK"), client);
    ok->setGeometry(144, 8, 75, 21);
    ok->hide();
    auto* label = new QLabel(QStringLiteral("Пароль"), client);
    label->hide();
    w.setFixedSize(224, 246 + bar->sizeHint().height());
    w.show();
    return app.exec();
}

int lockbox() {
    QWidget w;
    w.resize(225, 37); // the box whole, as the locked window shows it
    auto* box = new QLineEdit(&w);
    box->setGeometry(8, 8, 129, 21);
    box->setEchoMode(QLineEdit::Password);
    w.show();
    return bench::serveToPixelWatch(box, box);
}

int plaintext(const QString& path) {
    QPlainTextEdit edit;
    edit.resize(223, 244);
    if (qEnvironmentVariableIsSet("WRAPANY"))
        edit.setWordWrapMode(QTextOption::WrapAnywhere);
    const double ms = bench::timeUntilPainted(edit.viewport(), [&] {
        edit.setPlainText(QString::fromUtf8(bench::readFile(path)));
        edit.show();
    });
    std::printf("%.2f\n", ms);
    return 0;
}

QStringList names(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("file%1.%2").arg(i, 5, 10, QChar(u'0')).arg(i % 2 ? "txt" : "dat");
    return out;
}

int regex(int n) {
    const QStringList all = names(n);
    int hits = 0;
    const double ms = bench::medianMs(15, [&] {
        const QRegularExpression re =
            QRegularExpression::fromWildcard(QStringLiteral("*.txt"), Qt::CaseInsensitive);
        hits = 0;
        for (const QString& name : all)
            hits += re.match(name).hasMatch();
    });
    std::printf("%.3f\n", ms);
    return hits == n / 2 ? 0 : 1;
}

int split(const char* path) {
    const long long before = bench::peakRssBytes();
    std::vector<std::string> lines;
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::string text(size_t(in.tellg()), '\0');
        in.seekg(0);
        in.read(text.data(), std::streamsize(text.size()));
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    const long long peak = bench::peakRssBytes();
    std::printf("%.1f\n", double(peak - before) / double(lines.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "split") == 0 && argc > 2)
        return split(argv[2]); // no Qt in the way of its memory
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (std::strcmp(what, "window") == 0)
        return window(app);
    if (std::strcmp(what, "widgets") == 0)
        return widgets(app);
    if (std::strcmp(what, "lockbox") == 0)
        return lockbox();
    if (std::strcmp(what, "plaintext") == 0 && argc > 2)
        return plaintext(QString::fromLocal8Bit(argv[2]));
    if (std::strcmp(what, "regex") == 0 && argc > 2)
        return regex(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s window|widgets|lockbox|plaintext FILE|regex N|split FILE\n",
                 argv[0]);
    return 2;
}
