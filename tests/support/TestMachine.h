#pragma once
// The machine the program runs on, changed for a test. Each call puts a
// machine in place that answers as the real one but for what was set; a value
// of 0 (-1 for the writes, "" for the code page, false for the library) gives
// back the real machine's answer.
#include <QByteArray>
#include <QtGlobal>

namespace kvtest {

// A file's new bytes stop after this many, with a full disk's error (counted
// in each write, and in each stretch copied into them from the old file).
void failWritesAfter(qint64 bytes);
// The file system has no unnamed files (O_TMPFILE), as NFS, CIFS and many
// FUSE file systems.
void withoutUnnamedFiles(bool without);
// Reads of files read a block at a time (the list's loads) wait until let go
// (or five seconds passed); heldReads() is how many wait now.
void holdFileReads(bool hold);
int heldReads();
// How long a writer waits for a lock.
void setLockWait(int ms);
// Waits that the program counts down (the clipboard's clear), made from now
// on, run on a clock that only moveClock moves; false: on the real clock.
void useTestClock(bool on);
// Moves that clock on, running each wait that comes due on the way in turn.
void moveClock(int ms);
// The largest file read, and the most text the editor holds.
void setLargestFile(qint64 bytes);
void setLargestText(qsizetype units);
// The code page the system reports, by its CODESET name.
void setSystemCodeset(const QByteArray& codeset);
// The password library cannot be started.
void failPasswordLibrary(bool fail);

} // namespace kvtest
