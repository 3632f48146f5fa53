#include "core/PasswordRecord.h"

#include "base/Error.h"
#include "platform/System.h"
#include "settings/Registry.h"

#include <QByteArray>
#include <QRegularExpression>

#include <sodium.h>

namespace kv {

namespace {

// The check runs on every keystroke of the lock box, so one check must stay
// well below the time between two keys: 2 passes over 19 MiB (the smallest
// Argon2id setting commonly recommended) take some 10 to 20 ms here.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = size_t(19) * 1024 * 1024;

void initSodium() {
    if (!platform::system().passwordLibraryStarts())
        throw Error(Message::PasswordLibrary);
}

// A copy of secret text that is wiped when it goes out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(bytes_.data(), size_t(bytes_.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

// Wipes a text that held a password (a plain record) once it is no longer needed.
void wipe(QString& text) {
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
}

// Same length and the same characters, compared without an early exit.
bool sameText(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0;
}

bool digestMatches(const QString& record, const QString& typed) {
    const QByteArray digest = record.toLatin1(); // the form is plain ASCII
    const SecretBytes password(typed);
    return crypto_pwhash_str_verify(digest.constData(), password.data(), password.size()) == 0;
}

// Standard Base64 without padding, as the digest form writes salt and hash;
// a length of 4n+1 characters encodes no whole byte.
bool isUnpaddedBase64(const QString& text, qsizetype minBytes) {
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9+/]+$"));
    return text.size() % 4 != 1 && text.size() * 3 / 4 >= minBytes &&
           alphabet.match(text).hasMatch();
}

} // namespace

// Built from the characters, not shared with the box's own text, so that
// the buffer is this object's alone.
TypedPassword::TypedPassword(const QString& typed) : text_(typed.constData(), typed.size()) {}

TypedPassword::~TypedPassword() {
    if (text_.isDetached())
        sodium_memzero(text_.data(), size_t(text_.capacity()) * sizeof(QChar));
}

bool isDigestRecord(const QString& value) {
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=[1-9][0-9]{0,9},t=[1-9][0-9]{0,9},p=[1-9][0-9]{0,9}"
                       "\\$([^$]+)\\$([^$]+)$"));
    if (value.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    const QRegularExpressionMatch m = form.match(value);
    return m.hasMatch() && isUnpaddedBase64(m.captured(1), crypto_pwhash_SALTBYTES) &&
           isUnpaddedBase64(m.captured(2), 16);
}

bool passwordMatches(const QString& typed) {
    initSodium();
    settings::Registry reg;
    if (!reg.openKey(settings::kPasswordKey, true))
        return false; // no record can be read, so nothing verifies
    QString record = reg.readString(settings::kDestParam);
    if (isDigestRecord(record))
        return digestMatches(record, typed);
    const bool same = sameText(record, typed);
    wipe(record);
    return same;
}

bool passwordRecordStored() {
    try {
        settings::Registry reg;
        return reg.openKey(settings::kPasswordKey, false) &&
               reg.valueExists(settings::kDestParam) &&
               !reg.readString(settings::kDestParam).isEmpty();
    } catch (const std::exception&) {
        return true;
    }
}

void storePassword(const QString& password) {
    initSodium();
    char digest[crypto_pwhash_STRBYTES];
    {
        const SecretBytes bytes(password);
        if (crypto_pwhash_str(digest, bytes.data(), bytes.size(), kOpsLimit, kMemLimit) != 0)
            throw Error("Failed to set data for '%s'", settings::kDestParam);
    }
    settings::Registry reg;
    reg.openKey(settings::kPasswordKey, true);
    // Without an open key the write fails with the store's own error.
    reg.writeString(settings::kDestParam, QString::fromLatin1(digest));
}

} // namespace kv
