#pragma once
// The one error type of the program: a failing step throws it with the text the
// user sees; the guard around every handler shows it in the error box.
#include <QString>
#include <exception>
#include <string>

namespace kv {

class Error : public std::exception {
public:
    explicit Error(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}
    // The first "%s" or "%d" of the template is replaced by the argument.
    Error(const char* tpl, const QString& arg) : Error(fill(tpl, arg)) {}

    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

    static QString fill(const char* tpl, const QString& arg) {
        QString t = QString::fromUtf8(tpl);
        qsizetype at = t.indexOf(QLatin1String("%s"));
        if (at < 0)
            at = t.indexOf(QLatin1String("%d"));
        return at < 0 ? t : t.replace(at, 2, arg);
    }

private:
    QString text_;
    std::string utf8_;
};

} // namespace kv
