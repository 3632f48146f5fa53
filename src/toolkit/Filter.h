#pragma once
// The filter text that the file dialogs and the filter box take:
// "description|patterns|description|patterns", the patterns split by ";".
#include <QList>
#include <QString>
#include <QStringList>

namespace kv::ui {

struct FilterEntry {
    QString description;
    QString patterns;
};

// The pairs in order; a description without its patterns is left out.
QList<FilterEntry> filterEntries(const QString& filter);
// The patterns split at ";", trimmed, empty ones left out.
QStringList splitPatterns(const QString& patterns);

// The designed filter of the file dialogs and the chooser (the Russian texts).
inline constexpr char kDesignFilter[] = "Все файлы -> *.*|*.*|Текст -> *.txt|*.txt";

} // namespace kv::ui
