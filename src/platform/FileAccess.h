#pragma once
// The runtime's file access, with the runtime's error texts (kv::Error):
//   "File not found", "Invalid filename", "Too many open files",
//   "File access denied", "I/O error %d", "Cannot open file %s",
//   "Cannot create file %s", "Stream write error".
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kv::platform {

// The runtime text for a failed open/read/write with this errno, given the path
// (a missing folder on the path is "Invalid filename", a missing file "File not found").
QString runtimeErrorText(int err, const QString& path);

// Stream read of a whole file; failure: "Cannot open file %s".
QByteArray readWholeFile(const QString& path);
// Text-file read (Reset); failure: the runtime's texts.
QByteArray readTextFile(const QString& path);
enum class FileMode {
    OwnerOnly, // credential files: readable by their owner only
    Shared,    // the program's own lists: as the user's file mask says
};

// Rewrite then close: creates the file empty or cuts it to 0 bytes. A file
// that did not exist gets the mode asked for; an existing one keeps its mode.
void createEmptyFile(const QString& path, FileMode mode = FileMode::OwnerOnly);
// Append: the file must exist already.
void appendToFile(const QString& path, QByteArrayView bytes);
// Whole-file write, atomic: a failure leaves the old file as it was.
// "Cannot create file %s" when it cannot be opened for writing,
// "Stream write error" when writing fails part way.
void writeWholeFile(const QString& path, QByteArrayView bytes);

// Atomic replace shared by every whole-file writer (temporary file in the same
// folder, flush, rename; the target's permissions kept, 0600 for a new file).
// Returns false on any failure; the old file stays intact.
bool replaceFileAtomically(const QString& path, QByteArrayView bytes, bool* openFailed = nullptr);

// Test seam: make the next atomic writes fail after this many bytes (-1: off).
void failWritesAfterForTests(qint64 bytes);

} // namespace kv::platform
