#pragma once
// The sections list file: one section name a line, in the Windows folder.
#include <QString>
#include <QStringList>

namespace kv {

QString sectionsListPath(const QString& windowsDir);
// Every line, empty ones too; a line end at the very end starts no further line.
QStringList readSectionsList(const QString& path);

} // namespace kv
