// Text in files and settings under the code page the system reports: UTF-8 with
// undecodable bytes carried along, or a legacy single-byte page.
#include "core/CredentialFile.h"
#include "platform/CodePage.h"

#include "ListReads.h"
#include "TestFiles.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

using kv::platform::decode;
using kv::platform::encode;

namespace {

class CodePage : public ::testing::Test {
protected:
    void TearDown() override { kvtest::setSystemCodeset({}); }
};

QByteArray everyByte() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    return all;
}

struct Legacy {
    const char* codeset;
    QByteArray bytes; // "Привет" in that page
};

TEST_F(CodePage, ASingleBytePageReadsItsLettersAndWritesThemBack) {
    const QString hello = QStringLiteral("Привет");
    for (const Legacy& c : {Legacy{"CP1251", "\xcf\xf0\xe8\xe2\xe5\xf2"},
                            Legacy{"KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4"},
                            Legacy{"ISO-8859-5", "\xbf\xe0\xd8\xd2\xd5\xe2"}}) {
        SCOPED_TRACE(c.codeset);
        kvtest::setSystemCodeset(c.codeset);
        EXPECT_EQ(decode(c.bytes), hello);
        EXPECT_EQ(encode(hello), c.bytes);
        // No byte is lost on the way through the editor or the store.
        EXPECT_EQ(encode(decode(everyByte())), everyByte());
    }
}

TEST_F(CodePage, ACredentialFileInTheLegacyPageShowsItsRecords) {
    kvtest::setSystemCodeset("CP1251");
    const kvtest::TempDir dir;
    const QString file =
        dir.write(QStringLiteral("cred.txt"), "[\xcf\xee\xf7\xf2\xe0]\r\n"
                                              "\xe8\xec\xff=\xef\xe0\xf0\xee\xeb\xfc\r\n");
    EXPECT_EQ(kvtest::loadWhole(file),
              (QStringList{QStringLiteral("[Почта]"), QStringLiteral("имя=пароль")}));
}

TEST_F(CodePage, PlainAsciiAndUtf8NamesReadUtf8KeepingStrayBytes) {
    const QByteArray mixed = "\xd0\x9f\xd1\x80\xd0\xb8 \xcf\xf0\xe8"; // UTF-8 "При", then CP1251
    for (const char* codeset : {"UTF-8", "utf8", "ANSI_X3.4-1968", "ASCII"}) {
        SCOPED_TRACE(codeset);
        kvtest::setSystemCodeset(codeset);
        EXPECT_TRUE(decode(mixed).startsWith(QStringLiteral("При ")));
        EXPECT_EQ(encode(decode(mixed)), mixed);
        EXPECT_EQ(encode(decode(everyByte())), everyByte());
    }
}

TEST_F(CodePage, AnUnknownPageIsReadAsLatin1WithoutLoss) {
    kvtest::setSystemCodeset("NO-SUCH-CODESET");
    EXPECT_EQ(decode("caf\xe9"), QStringLiteral("café"));
    EXPECT_EQ(encode(decode(everyByte())), everyByte());
}

} // namespace
