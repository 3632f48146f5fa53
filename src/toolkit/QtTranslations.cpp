/*
 * Swaps Qt's translator and the default locale as one step, with a single static record of what is
 * in force.
 */
#include "toolkit/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace kv::ui {

namespace {

struct Installed {
    std::unique_ptr<QTranslator> translator;
    // English with no translator is the starting state, so a first call for English returns early
    // and leaves the default locale alone.
    QLocale::Language language = QLocale::English;
};

Installed& installed() {
    static Installed i;
    return i;
}

} // namespace

bool useQtTranslations(QLocale::Language language) {
    Installed& now = installed();
    if (language == now.language)
        return true;
    if (now.translator) {
        QCoreApplication::removeTranslator(now.translator.get());
        now.translator.reset();
    }
    // Recorded before the load, so after a failed one the next call for that language tries again.
    now.language = QLocale::English;
    // Sizes and dates in the dialogs follow the language too.
    if (language == QLocale::English) {
        QLocale::setDefault(QLocale::system());
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    QLocale::setDefault(QLocale(language));
    // installTranslator() takes no ownership; the record keeps the object alive while Qt uses it.
    now.translator = std::move(translator);
    now.language = language;
    return true;
}

QLocale::Language qtTranslationsLanguage() {
    return installed().language;
}

} // namespace kv::ui
