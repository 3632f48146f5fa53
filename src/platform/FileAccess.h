#pragma once
// The runtime's file access. A failure throws FileError, whose text is the
// runtime's: "File not found", "Invalid filename", "Too many open files",
// "File access denied", "I/O error %d", "Cannot open file %s",
// "Cannot create file %s", "Stream write error".
#include "base/Error.h"
#include "platform/CodePage.h"
#include "platform/System.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace kv::platform {

// What a file access was doing when it failed; with the errno it decides the
// text the user reads.
enum class FileOp {
    Open,    // a file of bytes opened or read: "Cannot open file %s"
    Create,  // a file of bytes opened to be written: "Cannot create file %s"
    Write,   // a file of bytes written: "Stream write error"
    Text,    // a text file read, written or created: the runtime's text for the errno
    Profile, // the private-profile writer: "Unable to write to %s"
};

// The one error of a failing file access: the operation, the errno and the path.
class FileError : public Error {
public:
    FileError(FileOp op, int err, const QString& path);
    FileOp op() const noexcept { return op_; }
    int errorNumber() const noexcept { return err_; }
    const QString& path() const noexcept { return path_; }

private:
    FileOp op_;
    int err_;
    QString path_;
};

// The runtime text for a failed open/read/write with this errno, given the path
// (a missing folder on the path is "Invalid filename", a missing file "File not found").
QString runtimeErrorText(int err, const QString& path);

// The most the list loads, a record write rewrites and a copy keeps is the
// machine's largestFile() (kLargestFile, as much as the editor holds). A
// larger file is refused from its size before anything is read, with
// FileTooLarge.
class FileTooLarge : public Error {
public:
    explicit FileTooLarge(const QString& path) : Error(Message::FileTooLarge, {path}) {}
};
// A device, a pipe or a socket where a file was named: refused before it is
// opened for writing, as nothing written there would be kept.
class NotAFile : public Error {
public:
    explicit NotAFile(const QString& path) : Error(Message::NotAFile, {path}) {}
};

// Stream read of a whole file; failure: FileError (Open), or FileTooLarge.
QByteArray readWholeFile(const QString& path);
// The same for a reader with a limit: nullopt when the file holds more than
// maxBytes, told from its size before anything is read (and checked again
// while reading, should it grow meanwhile).
std::optional<QByteArray> readWholeFileUpTo(const QString& path, qint64 maxBytes);
// Text-file read (Reset); failure: FileError (Text), or FileTooLarge.
QByteArray readTextFile(const QString& path);

// An open file read in blocks of whole lines, for readers that need not hold
// it whole: a block ends after a line break (never between CR and LF) or at
// the end of the file, and a line longer than a block makes the block grow.
class FileBlocks {
public:
    enum class Ends { Any, LfOnly }; // what ends a line: CR, LF and CR LF, or LF alone
    // Takes the descriptor; reading stops past `limit` bytes with FileTooLarge,
    // and a failing read throws FileError for `op`.
    FileBlocks(int fd, qint64 limit, Ends ends, QString path, FileOp op);
    ~FileBlocks();
    FileBlocks(FileBlocks&& other) noexcept;
    FileBlocks& operator=(FileBlocks&&) = delete;

    // The next block, valid until the next call; nullopt at the end of the file.
    std::optional<QByteArrayView> next();
    qint64 offset() const { return offset_; } // where the last block begins in the file
    // Back to the first byte, for another pass.
    void rewind();
    // Every byte from the first, for a reader that must hold the file: one of
    // UTF-16, whose lines its bytes do not tell.
    QByteArray whole();
    int fd() const { return fd_; }

private:
    int fd_;
    qint64 limit_;
    Ends ends_;
    QString path_;
    FileOp op_;
    QByteArray buf_;
    qsizetype used_ = 0;   // bytes read into buf_
    qsizetype given_ = 0;  // of them, handed out as the last block
    qint64 bufOffset_ = 0; // where buf_ begins in the file
    qint64 offset_ = 0;
    bool eof_ = false;
};
// Opened as readWholeFile opens, with its errors, for reading in blocks.
FileBlocks openWholeFile(const QString& path);
// Opened as readTextFile opens, with its errors; lines end at LF.
FileBlocks openTextFile(const QString& path);
// The code page a write into this file uses: that of its bytes, or that of a
// new file for one that is missing or cannot be read (the write reports that).
TextCodec codecOfFile(const QString& path);
enum class FileMode {
    OwnerOnly, // credential files: a new one is for its owner only; an existing one keeps its mode
    Private,   // the program's own files in a user's folder: owner only, also when rewritten
    Shared,    // the program's own files in a shared machine folder: as the user's file mask says
};

// An exclusive advisory lock (flock) on one file for one read-edit-write, so
// that two writers never lose each other's change. Writers queue; one that
// cannot get the lock in a few seconds gets a clear error and writes nothing.
// The lock is on the file itself: a writer that replaced it by rename leaves
// the new file to the next one, which locks that file instead. A missing file
// is created empty (0600) for the lock when asked, and removed again unless
// the write that followed succeeded (keep()). A path that cannot be opened
// holds no lock: the write that follows fails with its own text.
class FileLock {
public:
    enum class Missing { Create, Leave };
    FileLock(const QString& path, Missing missing);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    void keep() { keep_ = true; }

private:
    QByteArray native_;
    int fd_ = -1;
    bool created_ = false;
    bool keep_ = false;
};

// Rewrite then close: creates the file empty or cuts it to 0 bytes. A file
// that did not exist gets the mode asked for; an existing one keeps its mode.
// A device, a pipe or a socket is refused (NotAFile).
void createEmptyFile(const QString& path, FileMode mode = FileMode::OwnerOnly);
// New of a credential file: createEmptyFile under the file's lock, with a
// copy of the bytes it held kept first (see Backups.h); when the copy cannot
// be kept the file is not emptied.
void emptyCredentialFile(const QString& path);
// Append: the file must exist already, and be a file (NotAFile). A write that
// fails part way is cut back, so the file is left as it was.
void appendToFile(const QString& path, QByteArrayView bytes);
// Whole-file write under the file's lock, with a copy of the old bytes kept
// first; a failure leaves the old file as it was (FileError, see replaceFile).
void writeWholeFile(const QString& path, QByteArrayView bytes);

// Which old bytes a replace keeps a copy of first (see Backups.h).
enum class KeepCopy {
    Never,         // the program's own files
    BeforeInPlace, // a write in place, so that a crash in its middle can be undone
    Always,        // a write that replaces the whole text (when the text changes)
};

// Replace shared by every whole-file writer. Where the folder can be written
// and the owner kept, through a new unnamed file in the same folder (flush,
// then named and renamed over the old one) that takes the old file's mode and
// owner; otherwise in place, with room reserved first and the old bytes put
// back on failure. When only the group cannot be kept, the file is still
// replaced, with the group's rights taken away. A file the user may not write
// is refused. On a failure the old file stays intact: FileError (Create when
// the file could not be opened or created, Write after), the error of a copy
// asked for that cannot be kept (nothing is written then), or FileTooLarge.
void replaceFile(const QString& path, QByteArrayView bytes, FileMode mode = FileMode::OwnerOnly,
                 KeepCopy keep = KeepCopy::Never);

// A file's new bytes as its old ones with a few stretches replaced, for a
// write that changes a line or two of a large file: the old bytes between them
// are copied from the old file by the kernel, never held in memory.
struct Splice {
    struct Stretch {
        qint64 from = 0, to = 0; // the old bytes [from, to) that `insert` takes the place of
        QByteArrayView insert;
    };
    int fd = -1;                    // the old file, open for reading; -1: there is none, the new
                                    // bytes are the inserts alone
    qint64 size = 0;                // its size
    std::vector<Stretch> stretches; // in the file's order, none overlapping
};
// replaceFile for those bytes.
void replaceFile(const QString& path, const Splice& splice, FileMode mode, KeepCopy keep);

// Names a file made unnamed (O_TMPFILE); false with errno set (EEXIST: the
// name is taken).
bool linkUnnamedFile(int fd, const QByteArray& nativeName);

// A new file of ours beside `target` (a native path), for a writer that
// renames it into place once it is whole: named ".<name>.korvalind-<pid>-XXXXXX",
// so that removeStaleTemporaries knows it. nullopt with errno set.
struct TemporaryFile {
    int fd;
    QByteArray name;
};
std::optional<TemporaryFile> makeTemporaryBeside(const QByteArray& target);

// Temporary files of ours beside this file that a killed writer left (named
// ".<name>.korvalind-<pid>-XXXXXX", of a process that is gone), and those of
// its copies: removed.
void removeStaleTemporaries(const QString& path);
// The same beside this name alone, links not followed, copies left alone.
void removeStaleBeside(const QString& name);

} // namespace kv::platform
