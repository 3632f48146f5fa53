#pragma once
// Copies of a file's previous bytes, kept before a write that empties or
// replaces it, in an owner-only folder of the user's own data folder
// (<data folder>/Backups, files 0600). A copy is named after the file and the
// time: "cred.txt.1a2b3c4d.20261218T225012.345Z", the eight digits telling
// apart files of one name in different folders. A copy is named only once it
// holds every byte.
//
// Which copies stay, counted from the newest: the newest always; then up to
// ten of them, as long as all of them together take no more than twice the
// largest file the program reads (256 MB). Ten give a day of edits back; the
// size keeps ten copies of a 100 MB file from taking a gigabyte, while even a
// file at the ceiling keeps one older copy. Copies are let go only once the
// write they guard has succeeded, and a copy that would hold the same bytes as
// the newest is not made again: failed saves never push out the real copies.
//
// A write in place leaves a marker beside its copy for as long as it runs, so
// that the start after a crash in the middle can say where the old bytes are.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv::platform {

inline constexpr int kCopiesKept = 10;

QString backupFolder();

// Keeps the bytes as the newest copy of the file and returns the copy's path;
// when the newest copy holds them already, that copy's path. When it cannot,
// throws the reason: "A copy of %s could not be kept in %s: %s. Nothing was
// written.", or, when the disk is full, the message that says so and where
// the copies are.
QString keepCopy(const QString& file, QByteArrayView bytes);
// The same for the bytes of an open file (its first `size` bytes, which are
// all it holds): shared with it where the file system can (a reflink), else
// copied by the kernel, never read into memory.
QString keepCopy(const QString& file, int fd, qint64 size);

// Once the write a copy guards has succeeded: only the copies that the rule
// above keeps stay.
void pruneCopies(const QString& file);

// Temporary copies of this file that a writer killed while it kept one left
// (where the file system has no unnamed files): removed.
void removeStaleCopyTemporaries(const QString& file);

// The copies of one file, oldest first (full paths).
QStringList copiesOf(const QString& file);

// Marks a write in place of the file, whose old bytes are in the copy, while
// it runs; the marker goes when the write is over (done or put back). Throws
// like keepCopy when the marker cannot be written.
class InPlaceMarker {
public:
    InPlaceMarker(const QString& file, const QString& copy);
    ~InPlaceMarker();
    InPlaceMarker(const InPlaceMarker&) = delete;
    InPlaceMarker& operator=(const InPlaceMarker&) = delete;

private:
    QByteArray path_;
    int fd_ = -1;
};

struct CutShortWrite {
    QString file;
    QString copy;
};
// Writes in place that a crash cut short: their markers are still there and no
// running writer holds them. Each is told once: its marker is removed.
QList<CutShortWrite> takeCutShortWrites();

} // namespace kv::platform
