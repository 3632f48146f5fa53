#pragma once
// The credential file: lines of "[section]", "login=password" and free text.
#include "core/LineStore.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"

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
// How the list splits a file: whole as above (the load), or line by line
// (the reload): a line ends at LF or CR LF, a CR not followed by LF is
// dropped, reading stops at byte 26, empty lines are skipped.
enum class ListSplit { Whole, NonEmptyLines };

// A file split as the list loads it (whole) or reloads it (line by line), read
// a block at a time and never held whole. Made, it has read the file through
// once for its code page and its size, and throws the file's error (the
// whole load "Cannot open file %s", the reload the runtime's texts) or
// FileTooLarge: a failure comes before the list lets go of its lines.
// store() reads it again and splits it into one compact store (the same
// errors, should the file change meanwhile). A UTF-16 file is held as its text
// bytes instead.
class ListFile {
public:
    ListFile(const QString& path, ListSplit split);
    LineStore store();

private:
    ListSplit split_;
    platform::FileBlocks blocks_;
    platform::TextCodec codec_;
    QByteArray text_; // a UTF-16 file's text bytes, read whole
    qsizetype chars_ = 0;
    qsizetype lines_ = 0;
};

struct RecordCells {
    QStringView login;
    QStringView pass;
};
// First "=" wins; a line without "=" has an empty login and all of it as pass.
RecordCells splitRecord(QStringView line);

// The text after the last path separator ("\" or ":" on Windows, "/" here).
QString fileNamePart(const QString& path);

// The credential file as the windows reach it (the list reads it with
// ListFile). Every write keeps a copy of the bytes the file held first (see
// platform/Backups.h).
namespace credentials {

// At start: temporary files that a killed write left beside the file go; true
// when the path names a file.
bool tidyAndFind(const QString& path);
bool exists(const QString& path);

// New: the file created empty, or emptied under its lock.
void makeEmpty(const QString& path);

// The whole text as the editor holds it: every line ends in CR LF. A legacy
// code page's byte-order mark is left out (a UTF-8 file keeps its own).
// Throws "Text exceeds memo capacity" for more than the machine's
// largestText() characters, told from the file's size before it is read.
QString readText(const QString& path);

// What a file held when it was read: whether it was there and a digest of its
// bytes, so that a change another program made meanwhile is seen.
struct FileStamp {
    bool exists = false;
    QByteArray digest; // empty: too large to have been read
    bool operator==(const FileStamp&) const = default;
};
struct StampedText {
    QString text;
    FileStamp stamp;
};
// readText, with the stamp of the very bytes the text came from.
StampedText readStampedText(const QString& path);
// The stamp of the file as it is now; a file that is not there has the stamp
// of none. Throws the runtime's error when the file is there but unreadable.
FileStamp stampOf(const QString& path);
// Where the copies kept before each write are.
QString copiesFolder();
// The whole text replaced: in the file's own code page (a mixed one in its
// legacy page, a UTF-16 one in UTF-16 LE after its mark); a new file in the
// page CodePage names, or UTF-8. A character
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
