#pragma once
// Text in files and settings is single-byte text of the system's code page
// (nl_langinfo(CODESET) here; GetACP on Windows). Bytes that do not decode are
// carried as lone surrogates U+DC80..U+DCFF, so decode then encode gives the
// same bytes back.
//
// A text file of the user's (the credential file, the sections list) that is
// not valid UTF-8 came from the Windows program, at least in part: it is
// written in its legacy code page, windows-1251 unless the settings value
// CodePage names another that Qt knows, and read line by line, so that the
// UTF-8 lines this program wrote before read right beside the Windows
// program's. A new, empty or plain-ASCII file is in the page CodePage names
// when it is set, and UTF-8 otherwise.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace kv::platform {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

bool isValidUtf8(QByteArrayView bytes);

class LegacyPage;

// What the choice of a file's page looks at, gathered over the file read in
// pieces that each end at a line break, so that no character is split.
struct BytesKind {
    bool ascii = true;
    bool utf8 = true;
    void add(QByteArrayView piece);
};

// The code page one text file is read and written in.
class TextCodec {
public:
    // The system's page, for new files and files that are valid UTF-8.
    TextCodec() = default;
    // Of a file's bytes, on a UTF-8 system: the legacy page when they are not
    // valid UTF-8 (read line by line, see lineCodec), or when they are plain
    // ASCII (or none) and CodePage is set; UTF-8 otherwise.
    static TextCodec forBytes(QByteArrayView bytes);
    static TextCodec forKind(const BytesKind& kind);
    // A legacy page by name, every line read in it; windows-1251 when Qt does
    // not know the name.
    static TextCodec legacy(const QByteArray& name);

    // The page one line (no line break in it) of a file read by forBytes is
    // read in. In a file that holds lines of the legacy page, a line that is
    // valid UTF-8 and not plain ASCII is UTF-8 when the legacy page can write
    // every character of that reading; otherwise (C5 A8 is "ЕЁ" in
    // windows-1251, and "Ũ", which that page lacks, in UTF-8) it is in the
    // legacy page. So a line read as UTF-8 can always be written in the page,
    // and a line read in the page gives its bytes back.
    TextCodec lineCodec(QByteArrayView line) const;
    // The page alone, every line read in it: how the text it writes reads back.
    TextCodec page() const;
    // The length of a UTF-8 byte-order mark that starts the bytes and is no
    // part of their text: in a UTF-8 file, and in one read line by line whose
    // first line reads as UTF-8 after it; 0 otherwise.
    qsizetype markLength(QByteArrayView bytes) const;

    bool isLegacy() const { return page_ != nullptr; }
    QByteArray name() const;
    // Line by line (lines end at CR or LF) as lineCodec says.
    QString decode(QByteArrayView bytes) const;
    // Characters the page cannot hold are written as '?'; check first.
    QByteArray encode(QStringView text) const;
    // The first character of the text that the page cannot hold.
    std::optional<QString> unencodable(QStringView text) const;
    // encode(), refusing a text the page cannot hold with a clear error.
    QByteArray encodeOrThrow(QStringView text) const;

private:
    // The UTF-8 reading of a line when lineCodec reads it so.
    std::optional<QString> utf8Reading(QByteArrayView line) const;

    std::shared_ptr<const LegacyPage> page_;
    bool utf8Lines_ = false; // lines that are UTF-8 are read as UTF-8
};

// The legacy page: the settings value CodePage, windows-1251 when it is missing
// or empty. A page Qt does not know, or a value that is no text, throws an
// error that names it.
QByteArray legacyPageName();

// A text value of the settings file: in the system's page; on a UTF-8 system,
// one that is not valid UTF-8 in the legacy page (the Windows registry editor
// writes REGEDIT4 files in the ANSI code page).
QString decodeSetting(QByteArrayView bytes);

} // namespace kv::platform
