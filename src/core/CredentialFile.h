#pragma once
// The credential file: lines of "[section]", "login=password" and free text.
#include "core/LineStore.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kv::platform {
class TextCodec;
}

namespace kv {

// Whole-text split: a line ends at CR LF, LF or CR; a line end at the very end
// starts no further line; the text ends at its first zero byte.
// Lines are decoded in the code page of the file they came from (by default,
// the one these bytes are in).
QStringList splitWholeText(QByteArrayView bytes);
QStringList splitWholeText(QByteArrayView bytes, const platform::TextCodec& codec);
// Line-by-line split of a text file: a line ends at LF or CR LF, a CR not
// followed by LF is dropped, reading stops at byte 26; empty lines are skipped.
QStringList splitNonEmptyLines(QByteArrayView bytes);
QStringList splitNonEmptyLines(QByteArrayView bytes, const platform::TextCodec& codec);

// The same two splits into one compact store, as the list holds its lines.
LineStore splitWholeTextStore(QByteArrayView bytes);
LineStore splitNonEmptyLinesStore(QByteArrayView bytes);

// Whole-file load: throws "Cannot open file %s".
QStringList loadWhole(const QString& path);
// Line-by-line reload: throws the runtime's file errors.
QStringList loadNonEmptyLines(const QString& path);

struct RecordCells {
    QStringView login;
    QStringView pass;
};
// First "=" wins; a line without "=" has an empty login and all of it as pass.
RecordCells splitRecord(QStringView line);

// The text after the last path separator ("\" or ":" on Windows, "/" here).
QString fileNamePart(const QString& path);

// The credential file as the windows reach it. A read gives the bytes, so that
// the list lets go of its old lines before it splits the new ones, and a read
// that fails leaves the list as it was. Every write keeps a copy of the bytes
// the file held first (see platform/Backups.h).
namespace credentials {

// The whole file: "Cannot open file %s", or FileTooLarge.
QByteArray readWhole(const QString& path);
// The file read as a text file: the runtime's file errors, or FileTooLarge.
QByteArray readAsText(const QString& path);
// At start: temporary files that a killed write left beside the file go; true
// when the path names a file.
bool tidyAndFind(const QString& path);
bool exists(const QString& path);

// New: the file created empty, or emptied under its lock.
void makeEmpty(const QString& path);
// One "login=password" line in its section; see core/ProfileWriter.h.
void addRecord(const QString& path, const QString& section, const QString& login,
               const QString& password);

// The whole text as the editor holds it: every line ends in CR LF. A legacy
// code page's byte-order mark is left out (a UTF-8 file keeps its own).
// Throws "Text exceeds memo capacity" for more than the machine's
// largestText() characters, told from the file's size before it is read.
QString readText(const QString& path);
// The whole text replaced: in the file's own code page (a mixed one in its
// legacy page); a new file in the page CodePage names, or UTF-8. A character
// the page cannot hold is refused before anything is written.
void replaceText(const QString& path, const QString& text);

// Writes in place that a crash cut short, each with the copy that holds the
// bytes from before. Each is told once.
struct CutShortWrite {
    QString file;
    QString copy;
};
QList<CutShortWrite> takeCutShortWrites();

} // namespace credentials

} // namespace kv
