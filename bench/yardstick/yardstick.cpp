// Bare Qt programs doing what one part of Korvalind does, nothing more: the
// other side of each ratio that bench/ratios.sh prints.
//
//   korvalind_yardstick window            a bare window, shown (start-up time)
//   korvalind_yardstick lockbox           a bare password box: key to asterisk
//   korvalind_yardstick plaintext FILE    a bare QPlainTextEdit given a file
//   korvalind_yardstick regex N           one regular expression over N names
//   korvalind_yardstick split FILE        a naive std::string split: bytes a line
#include "Harness.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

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

int lockbox() {
    QWidget w;
    w.resize(225, 20);
    auto* box = new QLineEdit(&w);
    box->setGeometry(8, 8, 129, 21);
    box->setEchoMode(QLineEdit::Password);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    bench::reportTyping(box);
    return 0;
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
    if (std::strcmp(what, "lockbox") == 0)
        return lockbox();
    if (std::strcmp(what, "plaintext") == 0 && argc > 2)
        return plaintext(QString::fromLocal8Bit(argv[2]));
    if (std::strcmp(what, "regex") == 0 && argc > 2)
        return regex(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s window|lockbox|plaintext FILE|regex N|split FILE\n", argv[0]);
    return 2;
}
