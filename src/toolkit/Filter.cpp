/*
 * Cuts filter text in two stages: into pairs, then a pair's patterns into single ones.
 */
#include "toolkit/Filter.h"

namespace kv::ui {

QList<FilterEntry> filterEntries(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QList<FilterEntry> out;
    // With "A|*.a|B" the loop ends at i = 2, dropping B.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append({parts[i], parts[i + 1]});
    return out;
}

QStringList splitPatterns(const QString& patterns) {
    QStringList out;
    for (const QString& p : patterns.split(u';', Qt::SkipEmptyParts))
        if (const QString t = p.trimmed(); !t.isEmpty())
            out << t;
    return out;
}

} // namespace kv::ui
