// The settings file in either form the Windows registry editor writes: a
// Version 5.00 export in UTF-16 is read, and written back in UTF-16 with its
// header and every other line as it was; a damaged one is never written over.
#include "platform/MachineRoot.h"
#include "platform/RegistryHive.h"
#include "settings/Registry.h"

#include "MachineRootTest.h"

#include <gtest/gtest.h>

using kv::platform::RegistryHive;
using kv::platform::RegValue;
namespace reg = kv::platform;

namespace {

const QString kKey = QStringLiteral("Software\\Korvalind");

enum class Form { LE, BE, LEWithoutMark };

QByteArray utf16(const QString& text, Form form) {
    QByteArray out = form == Form::LE   ? QByteArray("\xff\xfe", 2)
                     : form == Form::BE ? QByteArray("\xfe\xff", 2)
                                        : QByteArray();
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xff), hi = char(c.unicode() >> 8);
        out += form == Form::BE ? hi : lo;
        out += form == Form::BE ? lo : hi;
    }
    return out;
}

// As regedit exports the program's key.
const QString kExport = u"Windows Registry Editor Version 5.00\r\n"
                        "\r\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalind]\r\n"
                        "\"FilePath\"=\"/home/иван/Пароли.txt\"\r\n"
                        "\"Lock\"=dword:00000001\r\n"
                        "\"Lang\"=\"ru\"\r\n"
                        "; ключ 中 😀\r\n"
                        "\r\n"_qs;

class HiveEncoding : public kvtest::MachineRootTest, public ::testing::WithParamInterface<Form> {
protected:
    static void writeFile(const QByteArray& bytes) { kvtest::writeBytes(reg::hivePath(), bytes); }
    static RegistryHive hive() { return RegistryHive(reg::hivePath()); }
};

TEST_P(HiveEncoding, AnExportOfTheRegistryEditorServesAsTheSettingsFile) {
    writeFile(utf16(kExport, GetParam()));
    kv::settings::Registry r;
    ASSERT_TRUE(r.openKey(kv::settings::kProgramKey, false));
    EXPECT_EQ(r.readString(QStringLiteral("FilePath")), u"/home/иван/Пароли.txt"_qs);
    EXPECT_TRUE(r.readBool(QStringLiteral("Lock")));
    EXPECT_EQ(r.readString(QStringLiteral("Lang")), QStringLiteral("ru"));

    r.writeString(QStringLiteral("Lang"), QStringLiteral("en"));
    r.writeString(QStringLiteral("FilePath"), u"/home/пётр/中.txt"_qs);
    r.writeInteger(QStringLiteral("PosX"), -8);
    QString expected = kExport;
    expected.replace(u"\"Lang\"=\"ru\""_qs, u"\"Lang\"=\"en\""_qs)
        .replace(u"иван/Пароли"_qs, u"пётр/中"_qs)
        .replace(u"\"Lang\"=\"en\"\r\n"_qs, u"\"Lang\"=\"en\"\r\n\"PosX\"=dword:fffffff8\r\n"_qs);
    EXPECT_EQ(hiveBytes(), utf16(expected, GetParam()));
    EXPECT_EQ(r.readString(QStringLiteral("FilePath")), u"/home/пётр/中.txt"_qs);
}

// Read, written with the same data, and compared byte for byte.
TEST_P(HiveEncoding, AWriteOfTheSameValuesGivesTheSameBytes) {
    const QByteArray file = utf16(kExport, GetParam());
    writeFile(file);
    for (const char* name : {"FilePath", "Lock", "Lang"}) {
        const auto v = hive().readValue(kKey, QString::fromLatin1(name));
        ASSERT_TRUE(v) << name;
        ASSERT_TRUE(hive().writeValue(kKey, QString::fromLatin1(name), *v)) << name;
    }
    EXPECT_EQ(hiveBytes(), file);
}

// Texts regedit gives as hex are UTF-16 in such a file.
TEST_P(HiveEncoding, TextsGivenAsHexAreUtf16) {
    writeFile(utf16(u"Windows Registry Editor Version 5.00\r\n\r\n"
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalind]\r\n"
                    "\"FilePath\"=hex(2):2f,00,1f,04,2e,00,74,00,78,00,74,00,00,00\r\n"_qs,
                    GetParam()));
    kv::settings::Registry r;
    ASSERT_TRUE(r.openKey(kv::settings::kProgramKey, false));
    EXPECT_EQ(r.readString(QStringLiteral("FilePath")), u"/П.txt"_qs);
    // A text with a line break goes as hex(1), in UTF-16 too.
    const RegValue twoLines{reg::REG_SZ, QByteArray("a\nЯ", 4) + '\0'};
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Note"), twoLines));
    QByteArray line = utf16(u"\"Note\"=hex(1):61,00,0a,00,2f,04,00,00\r\n"_qs, GetParam());
    if (GetParam() != Form::LEWithoutMark)
        line.remove(0, 2);
    EXPECT_TRUE(hiveBytes().contains(line));
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("Note")), twoLines);
}

INSTANTIATE_TEST_SUITE_P(Forms, HiveEncoding,
                         ::testing::Values(Form::LE, Form::BE, Form::LEWithoutMark));

class DamagedUtf16 : public HiveEncoding {};

// An odd byte at the end, or half a pair: no reading is sure, so the file
// reads as none and no write goes into it.
TEST_F(DamagedUtf16, IsNeverWrittenOver) {
    for (const QByteArray& file :
         {utf16(kExport, Form::LE) + 'x', utf16(kExport, Form::LE) + QByteArray("\x00\xd8", 2)}) {
        writeFile(file);
        EXPECT_FALSE(hive().keyExists(kKey));
        EXPECT_FALSE(hive().writeValue(kKey, QStringLiteral("Lang"), RegValue{reg::REG_SZ, "en"}));
        EXPECT_FALSE(hive().createKey(QStringLiteral("Software\\Other")));
        EXPECT_EQ(hiveBytes(), file);
    }
}

// A new file stays REGEDIT4 in the system's page, as the program always wrote it.
TEST_F(DamagedUtf16, ANewFileIsRegedit4) {
    ASSERT_TRUE(hive().createKey(kKey));
    EXPECT_TRUE(hiveBytes().startsWith("REGEDIT4\r\n"));
}

} // namespace
