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

#include "MachineRootTest.h"
#include "TestFiles.h"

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
    EXPECT_EQ(kv::loadWhole(file()), expected);
    EXPECT_EQ(kv::loadNonEmptyLines(file()), expected);
    writeBytes(file("sections.ini"), kMail1251 + "\r\nBank\r\n");
    EXPECT_EQ(kv::readSectionsList(file("sections.ini")), (QStringList{u"Почта"_qs, "Bank"}));
}

TEST_F(LegacyFile, TheSettingsValueCodePageNamesAnotherPage) {
    const QByteArray koi8 = "\xf0\xcf\xde\xd4\xc1"; // "Почта" in KOI8-R
    writeBytes(file(), koi8 + "=1\r\n");
    EXPECT_EQ(kv::loadWhole(file()), QStringList{u"рПЮФБ=1"_qs}); // read as windows-1251
    setCodePage(QStringLiteral("KOI8-R"));
    EXPECT_EQ(kv::loadWhole(file()), QStringList{u"Почта=1"_qs});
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

TEST_F(LegacyFile, UndecodableBytesSurviveARecordWrite) {
    const QByteArray old = "junk \x98\x80\xff\r\n[mail]\r\nbob=\xcf\r\n";
    writeBytes(file(), old);
    kv::writePrivateProfileString("mail", "ann", "1", file());
    EXPECT_EQ(readBytes(file()), "junk \x98\x80\xff\r\n[mail]\r\nbob=\xcf\r\nann=1\r\n");
    EXPECT_EQ(kv::platform::codecOfFile(file()).name(), "windows-1251");
    EXPECT_EQ(kv::platform::codecOfFile(file("missing.txt")).isLegacy(), false);
}

} // namespace
