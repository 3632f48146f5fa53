// Files from the Windows program: a text file that is not valid UTF-8 is read
// and written in its legacy code page, windows-1251 unless the settings value
// CodePage names another; every byte survives, and a character the page cannot
// hold is refused before anything is written.
#include "core/CredentialFile.h"
#include "core/ProfileWriter.h"
#include "core/SectionsList.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "settings/Registry.h"

#include "ListReads.h"
#include "MachineRootTest.h"
#include "TestFiles.h"
#include "WindowsProfile.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using kv::platform::TextCodec;
using kvtest::errorOf;
using kvtest::readBytes;
using kvtest::writeBytes;

namespace {

// "Почта" and "пароль" as the Windows program wrote them.
const QByteArray kMail1251 = "\xcf\xee\xf7\xf2\xe0";
const QByteArray kPass1251 = "\xef\xe0\xf0\xee\xeb\xfc";

struct Detect {
    const char* what;
    QByteArray bytes;
    bool legacy;
};

TEST(TextCodec, FilesThatAreNotUtf8AreLegacy) {
    const Detect cases[] = {
        {"empty", "", false},
        {"ASCII", "[mail]\r\nbob=pw\r\n", false},
        {"UTF-8 Cyrillic", "[\xd0\x9f\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0]\r\n", false},
        {"windows-1251 Cyrillic", "[" + kMail1251 + "]\r\n", true},
        {"a UTF-8 sequence cut short", "a\xd0", true},
        {"UTF-8 for a surrogate", "\xed\xa0\x80", true},
        {"a lone continuation byte", "\x80", true},
    };
    for (const Detect& c : cases)
        EXPECT_EQ(TextCodec::forBytes(c.bytes).isLegacy(), c.legacy) << c.what;
    EXPECT_EQ(TextCodec::forBytes("\xcf").name(), "windows-1251");
}

// The UTF-8 and windows-1251 forms of the same words, and lines valid in both.
const QByteArray kIvanUtf8 = "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd";                 // Иван
const QByteArray kPassUtf8 = "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"; // пароль

struct MixedCase {
    const char* what;
    QByteArray file;
    QStringList lines;
};

// Each line on its own: UTF-8 where it is valid UTF-8 that the legacy page can
// write, the legacy page otherwise.
TEST(TextCodec, AMixedFileReadsEveryLineRight) {
    const MixedCase cases[] = {
        {"this program's record, then the Windows program's",
         kIvanUtf8 + "=" + kPassUtf8 + "\r\n" + kMail1251 + "=" + kPass1251 + "\r\n",
         {u"Иван=пароль"_qs, u"Почта=пароль"_qs}},
        {"the other way round, LF line ends",
         "[" + kMail1251 + "]\n" + kIvanUtf8 + "=1\n",
         {u"[Почта]"_qs, u"Иван=1"_qs}},
        {"UTF-8 punctuation the page has",
         kMail1251 + "\n\xe2\x84\x96 \xc2\xab\xe2\x80\x94\xc2\xbb",
         {u"Почта"_qs, u"№ «—»"_qs}},
        // C5 A8 reads "Ũ" in UTF-8, which windows-1251 lacks: it is "ЕЁ".
        {"a line valid in both", kMail1251 + "\r\n\xc5\xa8=1\r\n", {u"Почта"_qs, u"ЕЁ=1"_qs}},
        // A UTF-8 line with a letter the page lacks reads in the page: no byte is lost.
        {"UTF-8 beyond the page",
         kMail1251 + "\r\nJos\xc3\xa9=1\r\n",
         {u"Почта"_qs, u"JosГ©=1"_qs}},
        {"a byte the page leaves undefined",
         "\x98" + kMail1251 + "\r\n" + kIvanUtf8,
         {TextCodec::legacy("windows-1251").decode("\x98") + u"Почта"_qs, u"Иван"_qs}},
        // A byte-order mark before a first line in UTF-8 is no part of it.
        {"a UTF-8 mark",
         "\xef\xbb\xbf" + kIvanUtf8 + "=1\r\n" + kMail1251,
         {u"Иван=1"_qs, u"Почта"_qs}},
        {"a mark before a line of the page", "\xef\xbb\xbf" + kMail1251 + "\r\n", {u"п»їПочта"_qs}},
        // A file that is valid UTF-8 throughout is UTF-8, "Ũ" too.
        {"valid UTF-8 throughout",
         "\xc5\xa8=1\r\n" + kIvanUtf8 + "=\xe4\xb8\xad\r\n",
         {u"Ũ=1"_qs, u"Иван=中"_qs}},
    };
    for (const MixedCase& c : cases) {
        EXPECT_EQ(kv::splitWholeText(c.file), c.lines) << c.what;
        EXPECT_EQ(kvtest::linesOfBytes(c.file, kv::ListSplit::NonEmptyLines), c.lines) << c.what;
        // The whole text (the editor's) reads the same, and the page can write it all.
        const TextCodec codec = TextCodec::forBytes(c.file);
        const QString text = codec.decode(c.file.sliced(codec.markLength(c.file)));
        EXPECT_EQ(text.split(QRegularExpression(u"\r?\n"_qs), Qt::SkipEmptyParts), c.lines)
            << c.what;
        EXPECT_FALSE(codec.unencodable(text)) << c.what;
    }
}

// Read, written in the file's page, read again: the same lines. A line of the
// page keeps its bytes; a UTF-8 line goes into the page.
TEST(TextCodec, AMixedFileWrittenInItsPageReadsTheSame) {
    const QByteArray mixed =
        kIvanUtf8 + "=" + kPassUtf8 + "\r\n\x98\xc5\xa8" + kMail1251 + "\r\nJos\xc3\xa9\r\n";
    const TextCodec codec = TextCodec::forBytes(mixed);
    ASSERT_TRUE(codec.isLegacy());
    const QByteArray written = codec.encode(codec.decode(mixed));
    EXPECT_EQ(written, "\xc8\xe2\xe0\xed=" + kPass1251 + "\r\n\x98\xc5\xa8" + kMail1251 +
                           "\r\nJos\xc3\xa9\r\n");
    EXPECT_EQ(TextCodec::forBytes(written).decode(written), codec.decode(mixed));
    // A file of the page alone comes back byte for byte.
    const QByteArray legacy = kvtest::kFile1251 + "\x98\xc5\xa8\r\n";
    const TextCodec page = TextCodec::forBytes(legacy);
    EXPECT_EQ(page.encode(page.decode(legacy)), legacy);
}

TEST(TextCodec, Windows1251ReadsAndWritesTheRealLetters) {
    const TextCodec codec = TextCodec::legacy("windows-1251");
    EXPECT_EQ(codec.decode(kMail1251 + "=" + kPass1251), u"Почта=пароль"_qs);
    EXPECT_EQ(codec.encode(u"Почта=пароль"_qs), kMail1251 + "=" + kPass1251);
    EXPECT_EQ(codec.encode(u"ЁёЇ€№"_qs), "\xa8\xb8\xaf\x88\xb9");
}

// Every byte of a page decodes to a character that encodes back to it; a byte
// the page leaves undefined is carried as an escape.
TEST(TextCodec, EveryByteRoundTripsInSingleBytePages) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    for (const char* page : {"windows-1251", "windows-1252", "windows-1253", "koi8-r"}) {
        const TextCodec codec = TextCodec::legacy(page);
        ASSERT_EQ(codec.name(), page);
        const QString text = codec.decode(all);
        EXPECT_EQ(text.size(), 256) << page;
        EXPECT_EQ(codec.encode(text), all) << page;
        EXPECT_FALSE(codec.unencodable(text)) << page;
    }
}

TEST(TextCodec, AMultiByteLegacyPageLosesNothing) {
    const TextCodec codec = TextCodec::legacy("Shift_JIS");
    const QByteArray sjis = "\x93\xfa\x96\x7b=pw\r\n"; // 日本
    EXPECT_EQ(codec.decode(sjis), u"日本=pw\r\n"_qs);
    const QByteArray broken = "\x93=\xff\x81"; // a lead byte without its second byte
    EXPECT_EQ(codec.encode(codec.decode(broken)), broken);
}

TEST(TextCodec, ACharacterThePageLacksIsRefusedByName) {
    const TextCodec codec = TextCodec::legacy("windows-1251");
    EXPECT_EQ(codec.unencodable(u"abc中d"_qs), u"中"_qs);
    EXPECT_EQ(codec.unencodable(u"a😀"_qs), u"😀"_qs);
    EXPECT_FALSE(codec.unencodable(u"Почта"_qs));
    EXPECT_EQ(errorOf([&] { codec.encodeOrThrow(u"ключ中"_qs); }),
              u"The character \"中\" cannot be written into this file: its code page "
              "windows-1251 has no such character. Nothing was written."_qs);
    EXPECT_FALSE(TextCodec().unencodable(u"中😀"_qs)); // UTF-8 holds everything
}

class LegacyFile : public kvtest::MachineRootTest {
protected:
    QString file(const char* name = "cred.txt") const { return dir_.file(QString::fromUtf8(name)); }
    void setCodePage(const QString& name) {
        kv::settings::Registry reg;
        reg.openKey(kv::settings::kProgramKey, true);
        reg.writeString(QStringLiteral("CodePage"), name);
    }
};

TEST_F(LegacyFile, TheListShowsTheLetters) {
    writeBytes(file(), "[" + kMail1251 + "]\r\n" + kMail1251 + "=" + kPass1251 + "\r\n");
    const QStringList expected{u"[Почта]"_qs, u"Почта=пароль"_qs};
    EXPECT_EQ(kvtest::loadWhole(file()), expected);
    EXPECT_EQ(kvtest::loadNonEmptyLines(file()), expected);
    writeBytes(file("sections.ini"), kMail1251 + "\r\nBank\r\n");
    EXPECT_EQ(kv::readSectionsList(file("sections.ini")), (QStringList{u"Почта"_qs, "Bank"}));
}

TEST_F(LegacyFile, TheSettingsValueCodePageNamesAnotherPage) {
    const QByteArray koi8 = "\xf0\xcf\xde\xd4\xc1"; // "Почта" in KOI8-R
    writeBytes(file(), koi8 + "=1\r\n");
    EXPECT_EQ(kvtest::loadWhole(file()), QStringList{u"рПЮФБ=1"_qs}); // read as windows-1251
    setCodePage(QStringLiteral("KOI8-R"));
    EXPECT_EQ(kvtest::loadWhole(file()), QStringList{u"Почта=1"_qs});
    setCodePage(QStringLiteral("no-such-page"));
    EXPECT_NE(errorOf([&] { TextCodec::forBytes(koi8); }).indexOf("\"no-such-page\""), -1);
}

TEST_F(LegacyFile, ARecordIsWrittenInTheFilesCodePage) {
    const QByteArray old = "[" + kMail1251 + "]\r\nbob=old\r\n";
    writeBytes(file(), old);
    // Matched without regard to case in that page, the stored spelling kept.
    kv::writePrivateProfileString(u"ПОЧТА"_qs, u"bob"_qs, u"пароль"_qs, file());
    kv::writePrivateProfileString(u"Банк"_qs, u"Иван"_qs, u"№1"_qs, file());
    EXPECT_EQ(readBytes(file()), "[" + kMail1251 + "]\r\nbob=" + kPass1251 +
                                     "\r\n[\xc1\xe0\xed\xea]\r\n\xc8\xe2\xe0\xed=\xb9"
                                     "1\r\n");
}

TEST_F(LegacyFile, ACharacterThePageLacksIsRefusedAndNothingWritten) {
    const QByteArray old = "[" + kMail1251 + "]\r\nbob=old\r\n";
    writeBytes(file(), old);
    for (const auto& fields : {std::array<QString, 3>{u"中"_qs, "bob", "x"},
                               std::array<QString, 3>{u"Почта"_qs, u"b中"_qs, "x"},
                               std::array<QString, 3>{u"Почта"_qs, "bob", u"pw😀"_qs}}) {
        EXPECT_TRUE(errorOf([&] {
                        kv::writePrivateProfileString(fields[0], fields[1], fields[2], file());
                    }).startsWith(u"The character \""_qs));
        EXPECT_EQ(readBytes(file()), old);
    }
    // A new file, and one that is UTF-8, take any character.
    kv::writePrivateProfileString(u"中"_qs, "bob", "x", file("new.txt"));
    EXPECT_EQ(readBytes(file("new.txt")), "[\xe4\xb8\xad]\r\nbob=x\r\n");
}

TEST_F(LegacyFile, ARecordWrittenIntoAMixedFileIsInTheLegacyPage) {
    // This program's UTF-8 section and record, then one of the Windows program.
    const QByteArray utf8Part = "[" + QByteArray("\xd0\x9f\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0") +
                                "]\r\n" + kIvanUtf8 + "=old\r\n";
    writeBytes(file(), utf8Part + "bob=" + kPass1251 + "\r\n");
    // Found by its text; the whole rewritten line goes into the page, and so
    // does the section's line.
    kv::writePrivateProfileString(u"почта"_qs, u"иван"_qs, u"пароль"_qs, file());
    kv::writePrivateProfileString(u"Почта"_qs, u"Ёж"_qs, "1", file());
    EXPECT_EQ(readBytes(file()), "[" + kMail1251 + "]\r\n\xc8\xe2\xe0\xed=" + kPass1251 +
                                     "\r\nbob=" + kPass1251 + "\r\n\xa8\xe6=1\r\n");
    EXPECT_EQ(kvtest::loadWhole(file()),
              (QStringList{u"[Почта]"_qs, u"Иван=пароль"_qs, u"bob=пароль"_qs, u"Ёж=1"_qs}));
}

// CodePage, when set, is the page of a file with no letter to tell one by; a
// file in UTF-8 stays UTF-8.
TEST_F(LegacyFile, CodePageSetsThePageOfNewEmptyAndAsciiFiles) {
    const QByteArray utf8 = kIvanUtf8 + "=1\r\n";
    writeBytes(file("empty.txt"), "");
    writeBytes(file("ascii.txt"), "[mail]\r\nbob=1\r\n");
    writeBytes(file("utf8.txt"), utf8);
    // The page the editor's save and the sections list's append write in.
    const auto codecOf = [&](const char* name) {
        const TextCodec codec = kv::platform::codecOfFile(file(name));
        return codec.isLegacy() ? codec.name() : QByteArray("UTF-8");
    };
    for (const char* name : {"new.txt", "empty.txt", "ascii.txt", "utf8.txt"})
        EXPECT_EQ(codecOf(name), "UTF-8") << name;
    setCodePage(QStringLiteral("koi8-r"));
    for (const char* name : {"new.txt", "empty.txt", "ascii.txt"})
        EXPECT_EQ(codecOf(name), "koi8-r") << name;
    EXPECT_EQ(codecOf("utf8.txt"), "UTF-8");

    // The record writer: a new, an empty and an ASCII file take the page; the
    // UTF-8 file stays UTF-8.
    for (const char* name : {"new.txt", "empty.txt", "ascii.txt", "utf8.txt"})
        kv::writePrivateProfileString(u"Банк"_qs, u"ёж"_qs, "1", file(name));
    const QByteArray koi8Record = "[\xe2\xc1\xce\xcb]\r\n\xa3\xd6=1\r\n";
    EXPECT_EQ(readBytes(file("new.txt")), koi8Record);
    EXPECT_EQ(readBytes(file("empty.txt")), koi8Record);
    EXPECT_EQ(readBytes(file("ascii.txt")), "[mail]\r\nbob=1\r\n" + koi8Record);
    EXPECT_EQ(readBytes(file("utf8.txt")),
              utf8 + "[\xd0\x91\xd0\xb0\xd0\xbd\xd0\xba]\r\n\xd1\x91\xd0\xb6=1\r\n");
    EXPECT_EQ(kvtest::loadWhole(file("new.txt")), (QStringList{u"[Банк]"_qs, u"ёж=1"_qs}));
}

TEST_F(LegacyFile, UndecodableBytesSurviveARecordWrite) {
    const QByteArray old = "junk \x98\x80\xff\r\n[mail]\r\nbob=\xcf\r\n";
    writeBytes(file(), old);
    kv::writePrivateProfileString("mail", "ann", "1", file());
    EXPECT_EQ(readBytes(file()), "junk \x98\x80\xff\r\n[mail]\r\nbob=\xcf\r\nann=1\r\n");
    EXPECT_EQ(kv::platform::codecOfFile(file()).name(), "windows-1251");
    EXPECT_EQ(kv::platform::codecOfFile(file("missing.txt")).isLegacy(), false);
}

} // namespace

namespace {

QByteArray in1251(const QString& text) {
    return TextCodec::legacy("windows-1251").encode(text);
}

struct PastedHeader {
    const char* what;
    QByteArray before, header, after; // the header line alone is pasted in UTF-8
    QString asked;                    // the section as the user names it
    QString stored;                   // its header line as the file holds it afterwards
};

} // namespace

// A section pasted in UTF-8 into a file of the Windows program's: a record
// written there takes the header line into the page with it, so that both
// programs see one section, and nothing else of the file changes.
TEST_F(LegacyFile, ARecordUnderAPastedHeaderTakesTheHeaderIntoThePage) {
    const QByteArray mail = in1251(u"[Почта]\r\nbob=1\r\n"_qs);
    // Another pasted UTF-8 line, elsewhere: it is left as it is.
    const QByteArray work = u"[Работа]\r\nann=2\r\n"_qs.toUtf8();
    const PastedHeader cases[] = {
        {"between sections", mail, u"[Банк]"_qs.toUtf8(), "\r\n" + work, u"Банк"_qs, u"[Банк]"_qs},
        {"another case, a note after it", mail, u"  [БАНК] ;из браузера"_qs.toUtf8(), "\r\n",
         u"банк"_qs, u"  [БАНК] ;из браузера"_qs},
        {"the last line, no line end", mail, u"[Банк]"_qs.toUtf8(), "", u"Банк"_qs, u"[Банк]"_qs},
        // A UTF-8 mark belongs to the header's UTF-8: it goes with it.
        {"the first line, after a mark", "\xef\xbb\xbf", u"[Банк]"_qs.toUtf8(),
         "\r\nx=1\r\n" + mail, u"Банк"_qs, u"[Банк]"_qs},
        {"a key there already, in UTF-8", mail, u"[Банк]"_qs.toUtf8(),
         "\r\n" + u"Анна=старый"_qs.toUtf8() + "\r\n", u"Банк"_qs, u"[Банк]"_qs},
    };
    for (const PastedHeader& c : cases) {
        const QByteArray old = c.before + c.header + c.after;
        writeBytes(file(), old);
        ASSERT_EQ(kvtest::windows::readValue(old, c.asked, u"Анна"_qs), std::nullopt) << c.what;
        kv::writePrivateProfileString(c.asked, u"Анна"_qs, u"ёлка"_qs, file());
        const QByteArray now = readBytes(file());
        // The Windows program finds the record in its section...
        EXPECT_EQ(kvtest::windows::readValue(now, c.asked, u"Анна"_qs), u"ёлка"_qs) << c.what;
        // ...and its own next write to that section lands there, as this program's does.
        QByteArray both = kvtest::windows::writeValue(now, c.asked, u"Пётр"_qs, u"1"_qs);
        writeBytes(file(), both);
        kv::writePrivateProfileString(c.asked, u"Олег"_qs, u"2"_qs, file());
        both = readBytes(file());
        EXPECT_EQ(kvtest::windows::sectionCount(both, c.asked), 1) << c.what;
        for (const auto& [key, value] :
             {std::pair{u"Анна"_qs, u"ёлка"_qs}, {u"Пётр"_qs, u"1"_qs}, {u"Олег"_qs, u"2"_qs}})
            EXPECT_EQ(kvtest::windows::readValue(both, c.asked, key), value) << c.what;
        // Only the header and the record changed: the rest keeps its bytes.
        const QByteArray stored = in1251(c.stored);
        const qsizetype at = now.indexOf(stored);
        ASSERT_GE(at, 0) << c.what;
        const QByteArray before = c.before.startsWith("\xef\xbb\xbf") ? "" : c.before;
        EXPECT_EQ(now.first(at), before) << c.what;
        const QStringList lines = kvtest::loadWhole(file());
        EXPECT_EQ(lines.count(c.stored), 1) << c.what;
        EXPECT_TRUE(lines.contains(u"Анна=ёлка"_qs)) << c.what;
        EXPECT_EQ(now.contains(work), c.after.contains(work)) << c.what;
    }
}
