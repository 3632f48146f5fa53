#pragma once
// The interface languages, one row each: what the setting Lang stores for it,
// whose catalogue Qt's own texts (the file dialog's buttons, its sizes and
// dates) come from, and its radio item under Options > Language. The caption
// rows (captions.cpp) hold one text for each, in the order of this table.
#include <QLocale>
#include <QString>

#include <iterator>
#include <optional>
#include <span>

namespace kv {

enum class Language { Russian, English };

struct LanguageRow {
    Language id;
    const char* stored;       // the value of Lang that chooses it
    QLocale::Language locale; // Qt's own texts
    const char* menuItem;     // the objectName of its radio item
    const char* caption;      // the item's caption, the same in every language
    const char* shortcut;
};

// In the order of the menu and of the caption rows' texts.
inline constexpr LanguageRow kLanguages[] = {
    {Language::Russian, "ru", QLocale::Russian, "N20", "Russian", "Ctrl+Alt+R"},
    {Language::English, "en", QLocale::English, "English1", "English", "Ctrl+Alt+E"},
};
inline constexpr int kLanguageCount = int(std::size(kLanguages));

// The first run stores it, and the windows are laid out in its texts.
inline constexpr Language kFirstLanguage = Language::Russian;
// At creation, a stored value that names no language checks this one.
inline constexpr Language kOtherValueLanguage = Language::English;

inline std::span<const LanguageRow> languages() {
    return kLanguages;
}

// The language's place in the table: the column of its texts.
inline int languageColumn(Language lang) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (kLanguages[i].id == lang)
            return i;
    return 0;
}

inline const LanguageRow& languageRow(Language lang) {
    return kLanguages[languageColumn(lang)];
}

inline QString storedValue(Language lang) {
    return QString::fromLatin1(languageRow(lang).stored);
}

// The language a stored value of Lang names, compared whole and with case.
inline std::optional<Language> languageStoredAs(const QString& value) {
    for (const LanguageRow& row : kLanguages)
        if (value == QLatin1String(row.stored))
            return row.id;
    return std::nullopt;
}

} // namespace kv
