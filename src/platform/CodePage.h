#pragma once
// Text in files and settings is single-byte text of the system's code page
// (nl_langinfo(CODESET) here; GetACP on Windows). Bytes that do not decode are
// carried as lone surrogates U+DC80..U+DCFF, so decode then encode gives the
// same bytes back.
//
// A text file of the user's (the credential file, the sections list) that is
// not valid UTF-8 came from the Windows program: it is read and written in its
// legacy code page, windows-1251 unless the settings value CodePage names
// another that Qt knows.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace kv::platform {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// Test seam: the code page the system reports, by its CODESET name ("" gives
// back the system's own).
void setSystemCodesetForTests(const QByteArray& codeset);

bool isValidUtf8(QByteArrayView bytes);

class LegacyPage;

// The code page one text file is read and written in.
class TextCodec {
public:
    // The system's page, for new files and files that are valid UTF-8.
    TextCodec() = default;
    // Of a file's bytes: the legacy page when they are not valid UTF-8 on a
    // UTF-8 system.
    static TextCodec forBytes(QByteArrayView bytes);
    // A legacy page by name; windows-1251 when Qt does not know the name.
    static TextCodec legacy(const QByteArray& name);

    bool isLegacy() const { return page_ != nullptr; }
    QByteArray name() const;
    QString decode(QByteArrayView bytes) const;
    // Characters the page cannot hold are written as '?'; check first.
    QByteArray encode(QStringView text) const;
    // The first character of the text that the page cannot hold.
    std::optional<QString> unencodable(QStringView text) const;
    // encode(), refusing a text the page cannot hold with a clear error.
    QByteArray encodeOrThrow(QStringView text) const;

private:
    std::shared_ptr<const LegacyPage> page_;
};

// The legacy page: the settings value CodePage, windows-1251 when it is missing
// or empty. A page Qt does not know, or a value that is no text, throws an
// error that names it.
QByteArray legacyPageName();

} // namespace kv::platform
