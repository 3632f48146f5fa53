#pragma once
// Helpers for tests that work on real files: a fresh folder per test, raw reads
// and writes that bypass the code under test, file modes, the error a call
// throws, and tiny tmpfs mounts that can be filled up or made read-only (tests
// run as root, so chmod alone stops nothing).
#include "base/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include "QtPrint.h"

#include <sys/types.h>

namespace kvtest {

// "[Почта]" and "иван=пароль" as the Windows program wrote them, in windows-1251.
inline const QByteArray kFile1251 =
    "[\xcf\xee\xf7\xf2\xe0]\r\n\xe8\xe2\xe0\xed=\xef\xe0\xf0\xee\xeb\xfc\r\n";

class TempDir {
public:
    TempDir();
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes the file (and its folders) and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

// The file's bytes; empty when it cannot be read.
QByteArray readBytes(const QString& path);
// Writes the whole file with the given mode; throws when it cannot.
void writeBytes(const QString& path, const QByteArray& bytes, mode_t mode = 0644);
mode_t fileMode(const QString& path);
// The same by the name's own bytes, past every conversion of names: for names
// that are not UTF-8. readRaw gives "<missing>" when the file cannot be read.
QByteArray readRaw(const QByteArray& path);
void writeRaw(const QByteArray& path, const QByteArray& bytes);
// Names in a folder, so a test can show that no temporary file was left behind.
QStringList entriesOf(const QString& folder);

// The text of the kv::Error that the call throws, or "" when it throws none.
template <class Call> QString errorOf(Call&& call) {
    try {
        call();
    } catch (const kv::Error& e) {
        return e.text();
    }
    return QString();
}

// Holds the file's writers' lock as another program writing it would, until
// released or gone.
class OtherWriter {
public:
    explicit OtherWriter(const QString& path);
    ~OtherWriter() { release(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;
    void release();

private:
    int fd_;
};

// A call run in a second process (forked), as another user when uid is not 0.
// The constructor returns once the child has begun the call, so that a test
// can kill it in the middle of it with a real signal.
class SecondProcess {
public:
    SecondProcess(uid_t uid, const std::function<QString()>& call);
    ~SecondProcess();
    SecondProcess(const SecondProcess&) = delete;
    SecondProcess& operator=(const SecondProcess&) = delete;

    // SIGKILL, then waits for the end.
    void kill();
    // Waits for the end: the call's text ("" on success), or "(killed)".
    QString result();
    // Whether the call ends within this time; a call that hangs is killed.
    bool endsWithin(int ms);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    QString result_;
};

// The call in a second process as that user; its text back.
QString asUser(uid_t uid, const std::function<QString()>& call);

// A tmpfs of a few kilobytes mounted on a fresh folder; mounted() is false where
// mounting is not allowed, and the test skips then.
class TinyTmpfs {
public:
    explicit TinyTmpfs(const char* size = "size=16k");
    ~TinyTmpfs();
    TinyTmpfs(const TinyTmpfs&) = delete;
    TinyTmpfs& operator=(const TinyTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.file(name); }
    bool makeReadOnly();

private:
    TempDir dir_;
    bool mounted_ = false;
};

} // namespace kvtest
