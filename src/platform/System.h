#pragma once
// What the program takes from the machine it runs on, in one place: the code
// page the system reports, the writes of a file's new bytes, how long a writer
// waits for another and a copied cell for its clear and the clock it counts
// that on, the largest file and text
// it takes, and whether the password library starts. The program runs on the real machine; another
// one may be put in its place (a machine with another code page, a full disk, a busy neighbour): it
// answers as the real one but where it says otherwise.
#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <sys/types.h>

namespace kv::platform {

// The most the program reads of a file, and the most text the editor holds:
// 128 Mi UTF-16 units, 256 MiB of decoded text, from a file of at most 128 MiB.
inline constexpr qint64 kLargestFile = qint64(128) * 1024 * 1024;
inline constexpr qsizetype kLargestText = qsizetype(128) * 1024 * 1024;
// How long a copied cell stays on the clipboard while Clear clipboard is on.
inline constexpr int kClipboardWaitMs = 30000;

class System {
public:
    virtual ~System() = default;

    // The system's code page by its CODESET name (nl_langinfo here).
    virtual QByteArray codeset() const;
    // Writes a file's new bytes (a replace, a write in place, an append): 0,
    // or the errno of the write that failed.
    virtual int writeFileBytes(int fd, QByteArrayView bytes) const;
    // Reads the next bytes of a file read a block at a time (the list's loads,
    // a record write): as read(2).
    virtual ssize_t readFileBytes(int fd, char* to, size_t most) const;
    // Copies a stretch of an old file's bytes into a file's new bytes (a
    // record written into a large file): 0, or the errno of the step that failed.
    virtual int copyFileBytes(int in, qint64 at, qint64 length, int out) const;
    // A new unnamed file in the folder (O_TMPFILE), named once it is whole:
    // its descriptor, or -1 with errno where the file system has none (NFS,
    // CIFS, many FUSE file systems).
    virtual int openUnnamedFile(const QByteArray& folder, int flags, mode_t mode) const;
    // How long a writer waits for a file's lock, the settings' lock too.
    virtual int lockWaitMs() const;
    virtual qint64 largestFile() const;
    virtual qsizetype largestText() const;
    virtual int clipboardWaitMs() const;
    // A wait to count down, on the machine's clock.
    virtual std::unique_ptr<class Countdown> countdown() const;
    // Whether the password library could be started.
    virtual bool passwordLibraryStarts() const;
};

// The machine in use.
const System& system();
// Another machine in its place; not owned. nullptr: the real one again.
void useSystem(const System* machine);

// Writes every byte to the descriptor: 0, or the errno of the failing write.
int writeAllBytes(int fd, QByteArrayView bytes);
// Reads `length` bytes at `at`; false when the file cannot give them all.
bool readBytesAt(int fd, qint64 at, qint64 length, char* to);
// Copies `length` bytes of `in` from `at` to where `out` stands, by the kernel
// where it can, else through a buffer: 0, or the errno of the failing step.
int copyAllBytes(int in, qint64 at, qint64 length, int out);

} // namespace kv::platform
