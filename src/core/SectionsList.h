#pragma once
// The sections list file: one section name a line, in the Windows folder.
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

QString sectionsListPath(const QString& windowsDir);
// Every line, empty ones too; a line end at the very end starts no further line.
QStringList readSectionsList(const QString& path);

// The list the Add record window offers and the Add section window adds to.
class SectionsList {
public:
    // The list in the machine's Windows folder (made when missing).
    SectionsList();
    explicit SectionsList(const QString& windowsDir);

    const QString& path() const { return path_; }
    // An empty list where there is none, in the mode of the machine's files.
    void createIfMissing() const;
    // The names, or nothing when the file is not there.
    std::optional<QStringList> names() const;
    // One name more at the end, in the list's own code page (one from the
    // Windows program is not UTF-8, or is UTF-16); a name that page cannot
    // hold is refused.
    void append(const QString& name) const;

private:
    QString path_;
};

} // namespace kv
