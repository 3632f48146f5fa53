#pragma once
// The master password record: the text value DestParam under
// Software\Microsoft\Windows\CurrentVersion. The program writes only digest
// records (a salted Argon2id digest in libsodium's string form); any other value
// is a plain record that holds the password itself.
#include <QString>

namespace kv {

// Whether the typed text verifies against the record, read afresh through a
// fresh handle (key opened with creation allowed). Safe to call off the GUI
// thread: it shares nothing but the files it reads. A missing or empty value
// verifies only the empty text. Store errors propagate as kv::Error.
bool passwordMatches(const QString& typed);

// Whether a master password record is stored: a value that is there and not
// empty, whatever its type; one that cannot be read as text counts too.
bool passwordRecordStored();

// Replaces the record with a new digest record of the text (fresh salt).
// Throws "Failed to set data for 'DestParam'" when it cannot be written.
void storePassword(const QString& password);

// Whether a stored value has the digest record's form.
bool isDigestRecord(const QString& value);

// A password typed into a box, held in a copy of its own for as long as a
// check needs it and wiped when it goes. Only this copy is ours to wipe: the
// box and the rest of Qt keep theirs as Qt keeps them.
class TypedPassword {
public:
    explicit TypedPassword(const QString& typed);
    ~TypedPassword();
    TypedPassword(const TypedPassword&) = delete;
    TypedPassword& operator=(const TypedPassword&) = delete;

    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace kv
