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
//
// A file that begins with a UTF-16 LE byte-order mark (FF FE) is kept in UTF-16
// by the Windows profile functions, and so here: it is read as text, and
// written in UTF-16 LE after its mark. A file with a UTF-16 BE or a UTF-32 mark
// is refused, and so is one of UTF-16 with an odd number of bytes.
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
    QByteArray start; // the first four bytes: a byte-order mark
    qint64 size = 0;
    void add(QByteArrayView piece);
};

// The code page one text file is read and written in.
class TextCodec {
public:
    // The system's page, for new files and files that are valid UTF-8.
    TextCodec() = default;
    // Of a file's bytes, on a UTF-8 system: the legacy page when they are not
    // valid UTF-8 (read line by line, see lineCodec), or when they are plain
    // ASCII (or none) and CodePage is set; UTF-8 otherwise. UTF-16 LE after its
    // mark. A mark of another Unicode form, or UTF-16 cut short, throws an
    // error that names the file.
    static TextCodec forBytes(QByteArrayView bytes, const QString& file = QString());
    static TextCodec forKind(const BytesKind& kind, const QString& file = QString());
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
    // A UTF-16 file's lines cannot be told by its bytes, nor its characters
    // read one line at a time: it is read whole into its text bytes, UTF-8
    // with lone surrogates kept, which decode() and the line readers take like
    // any other file's, and written back from them.
    bool isUtf16() const { return utf16_; }
    // The file's text bytes: a UTF-16 file's after its mark; any other file's
    // are its bytes (not copied).
    QByteArray textBytes(const QByteArray& file) const;
    // Text bytes as the file holds them: in a UTF-16 file its units, after the
    // mark when `whole` (the file's first bytes); as they are in any other.
    QByteArray fileBytes(QByteArrayView text, bool whole) const;
    // Where a place in the text bytes stands in the file.
    qint64 fileOffset(QByteArrayView text, qsizetype at) const;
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
    bool utf16_ = false;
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
