#pragma once
// The one error type of the program: a failing step throws it with the text the
// user sees; the guard around every handler shows it in the error box.
#include "base/Message.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <string>

namespace kv {

class Error : public std::exception {
public:
    explicit Error(QString text) : text_(std::move(text)), wording_(text_), utf8_(utf8(text_)) {}
    // Each "%s" or "%d" of the template, in turn, is replaced by the next argument.
    Error(const char* tpl, const QString& arg) : Error(tpl, QStringList{arg}) {}
    Error(const char* tpl, QStringList args)
        : text_(fill(QString::fromUtf8(tpl), args)), wording_(QString::fromUtf8(tpl)),
          args_(std::move(args)), utf8_(utf8(text_)) {}
    // One of the program's own messages, in English.
    explicit Error(Message id, QStringList args = {}) : Error(englishWording(id), std::move(args)) {
        id_ = id;
    }

    const QString& text() const noexcept { return text_; }
    // The English text before its arguments were put in, so that it can be
    // worded in another language; for a text without arguments, the text.
    const QString& wording() const noexcept { return wording_; }
    const QStringList& args() const noexcept { return args_; }
    // Which of the program's own messages it is, so that it can be worded in
    // the interface language; None for any other text.
    Message message() const noexcept { return id_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

    // Put in one pass, so an argument that holds "%s" itself stays as it is.
    static QString fill(const QString& tpl, const QStringList& args) {
        QString out;
        qsizetype next = 0;
        for (qsizetype i = 0; i < tpl.size(); ++i) {
            const bool slot = tpl[i] == QLatin1Char('%') && i + 1 < tpl.size() &&
                              (tpl[i + 1] == QLatin1Char('s') || tpl[i + 1] == QLatin1Char('d'));
            if (slot && next < args.size()) {
                out += args[next++];
                ++i;
            } else {
                out += tpl[i];
            }
        }
        return out;
    }

private:
    static std::string utf8(const QString& text) { return text.toStdString(); }

    QString text_;
    QString wording_;
    QStringList args_;
    std::string utf8_;
    Message id_ = Message::None;
};

} // namespace kv
