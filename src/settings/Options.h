#pragma once
// The program's options in the settings store, read once, through one handle,
// as typed values. Each keeps the value as it was read or the store's error
// for it, and raises that error where the value is used: a value of another
// type, edited in by hand, is reported there by its name, and what depends on
// it stays as it was. What a missing value gives is the store's answer: an
// empty text, an error for a number or a mark, and off for ClearClipboard.
#include "base/Steps.h"
#include "settings/Names.h"

#include <QString>

namespace kv::settings {

template <class T> class Read {
public:
    // What the read gives, or what it throws.
    template <class F> static Read of(F&& read) {
        Read r;
        r.failure_.run([&] { r.value_ = read(); });
        return r;
    }
    const T& get() const {
        failure_.throwFirst();
        return value_;
    }

private:
    T value_{};
    Steps failure_;
};

struct Options {
    Read<bool> keyFound; // the program's key is there (opened without creating it)
    Read<QString> filePath;
    Read<bool> filePathStored;
    Read<bool> stayOnTop;
    Read<QString> lang;
    Read<bool> position;
    Read<qint32> posX;
    Read<qint32> posY;
    Read<bool> buttons;
    Read<bool> lock;
    Read<bool> clearClipboard;

    static Options read();

    // The first-start hint's question: no auto-load file is named. A store
    // that cannot be read names one, as far as the hint goes.
    bool namesNoFile() const;
};

// Writes, each through a fresh handle of its own; the key is created when
// missing, but for the protection mark.
void writeOption(const QString& name, bool value);
void writeLockOption(bool on);
void writeLang(const QString& lang);
// The window's left and top edges, at the close.
void writeEdges(qint32 left, qint32 top);
// The first run's values (see writeFirstRunValues in settings/Registry.h).
void writeFirstRun();

} // namespace kv::settings
