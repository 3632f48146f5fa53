// Files that begin with a UTF-16 LE byte-order mark, as the Windows profile
// functions keep a Unicode file: read as text, and written in UTF-16 LE after
// the mark, every unit of the file kept. Other forms of Unicode are refused and
// left as they are.
#include "core/CredentialFile.h"
#include "core/ProfileWriter.h"
#include "core/SectionsList.h"
#include "platform/CodePage.h"

#include "MachineRootTest.h"
#include "TestFiles.h"
#include "WindowsProfile.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using kv::ListFile;
using kv::ListSplit;
using kv::platform::TextCodec;
using kvtest::errorOf;
using kvtest::readBytes;
using kvtest::writeBytes;
using kvtest::windows::utf16File;

namespace {

// UTF-16 LE units, as they stand in a file.
QByteArray units(std::initializer_list<char16_t> us) {
    QByteArray out;
    for (char16_t u : us)
        out.append(char(u & 0xFF)).append(char(u >> 8));
    return out;
}

// Every sequence of units comes back through the text bytes, lone and
// reversed surrogates too, and reads as the same characters.
TEST(Utf16Text, EveryUnitComesBackThroughTheTextBytes) {
    const QByteArray cases[] = {
        QByteArray("\xff\xfe", 2),
        utf16File(u"[Почта]\r\nиван=пароль\r\n"_qs),
        utf16File(u"a=😀中\0b"_qs),
        "\xff\xfe" + units({0xD83D}),                       // a lone high surrogate at the end
        "\xff\xfe" + units({0xDE00, 0xD83D, u'x', 0xDC80}), // low before high, then lone
        "\xff\xfe" + units({0xFFFF, 0xFEFF, 0x0000, 0x00FF, 0x0800, 0x07FF}),
    };
    for (const QByteArray& file : cases) {
        const TextCodec codec = TextCodec::forBytes(file);
        ASSERT_TRUE(codec.isUtf16());
        const QByteArray text = codec.textBytes(file);
        EXPECT_EQ(codec.fileBytes(text, true), file);
        const QString chars = codec.decode(text);
        EXPECT_EQ(QByteArrayView(reinterpret_cast<const char*>(chars.utf16()), chars.size() * 2),
                  QByteArrayView(file).sliced(2));
        EXPECT_EQ(codec.encode(chars), text);
        EXPECT_EQ(codec.fileOffset(text, text.size()), file.size());
    }
}

class Utf16File : public kvtest::MachineRootTest {
protected:
    QString file(const char* name = "cred.txt") const { return dir_.file(QString::fromUtf8(name)); }
    QStringList listed(ListSplit split) const {
        ListFile list(file(), split);
        return list.store().toStringList();
    }
};

TEST_F(Utf16File, TheListShowsItsLines) {
    writeBytes(file(), utf16File(u"[Почта]\r\nиван=пароль\r\n\r\nJosé=中😀\nlast"_qs));
    EXPECT_EQ(listed(ListSplit::Whole),
              (QStringList{u"[Почта]"_qs, u"иван=пароль"_qs, "", u"José=中😀"_qs, "last"}));
    EXPECT_EQ(listed(ListSplit::NonEmptyLines),
              (QStringList{u"[Почта]"_qs, u"иван=пароль"_qs, u"José=中😀"_qs, "last"}));
    // A zero character ends the whole load's text, Ctrl+Z the line-by-line one's.
    writeBytes(file(), utf16File(u"a=1\r\nb\x1a=2\r\nc\0=3\r\nd=4"_qs));
    EXPECT_EQ(listed(ListSplit::Whole), (QStringList{"a=1", u"b\x1a=2"_qs, "c"}));
    EXPECT_EQ(listed(ListSplit::NonEmptyLines), (QStringList{"a=1", "b"}));
    // Only the mark: one empty file.
    writeBytes(file(), QByteArray("\xff\xfe"));
    EXPECT_EQ(listed(ListSplit::Whole), QStringList());
}

// The Windows program's UTF-16 file and this program's records, each written
// after the other's, all found by both.
TEST_F(Utf16File, EveryRecordIsFoundByBothPrograms) {
    const QString old = u"[Почта]\r\nиван=пароль\r\n[Банк]\r\nкарта=1234\r\n"_qs;
    writeBytes(file(), utf16File(old));
    kv::writePrivateProfileString(u"БАНК"_qs, u"Анна"_qs, u"ёлка"_qs, file());
    kv::writePrivateProfileString(u"почта"_qs, u"ИВАН"_qs, u"новый"_qs, file());
    kv::writePrivateProfileString(u"中文"_qs, u"José"_qs, u"😀"_qs, file());
    // Every other unit as it was: the records went where the edit of the text puts them.
    EXPECT_EQ(readBytes(file()),
              utf16File(u"[Почта]\r\nиван=новый\r\n[Банк]\r\nкарта=1234\r\nАнна=ёлка\r\n"
                        "[中文]\r\nJosé=😀\r\n"_qs));
    QByteArray both = kvtest::windows::writeValue(readBytes(file()), u"Банк"_qs, u"Пётр"_qs, "7");
    writeBytes(file(), both);
    kv::writePrivateProfileString(u"Банк"_qs, u"Олег"_qs, "8", file());
    both = readBytes(file());
    const struct {
        QString section, key, value;
    } records[] = {
        {u"Почта"_qs, u"иван"_qs, u"новый"_qs}, {u"Банк"_qs, u"карта"_qs, "1234"},
        {u"Банк"_qs, u"Анна"_qs, u"ёлка"_qs},   {u"Банк"_qs, u"Пётр"_qs, "7"},
        {u"Банк"_qs, u"Олег"_qs, "8"},          {u"中文"_qs, u"José"_qs, u"😀"_qs},
    };
    const QStringList lines = listed(ListSplit::Whole);
    for (const auto& r : records) {
        EXPECT_EQ(kvtest::windows::readValue(both, r.section, r.key), r.value)
            << r.key.toStdString();
        EXPECT_TRUE(lines.contains(r.key + u'=' + r.value)) << r.key.toStdString();
    }
    EXPECT_EQ(kvtest::windows::sectionCount(both, u"Банк"_qs), 1);
    EXPECT_TRUE(both.startsWith("\xff\xfe"));
}

// Larger than the blocks the writer reads, with units whose bytes look like
// line breaks (U+0A0D, U+0D0A): the lines are the text's.
TEST_F(Utf16File, ALargeFileIsWrittenWhereItsTextSays) {
    QString text = u"[a]\r\n"_qs;
    for (int i = 0; text.size() < (1 << 20); ++i)
        text += u"ключ"_qs + QString::number(i) + u"=\u0a0d\u0d0a\r\n"_qs;
    const QString tail = u"[b]\r\nk=1\r\n"_qs;
    writeBytes(file(), utf16File(text + tail));
    kv::writePrivateProfileString("a", "new", "2", file());
    kv::writePrivateProfileString("b", "k", u"два"_qs, file());
    EXPECT_TRUE(readBytes(file()) == utf16File(text + u"new=2\r\n[b]\r\nk=два\r\n"_qs));
}

TEST_F(Utf16File, TheEditorsTextIsWrittenBackInUtf16) {
    writeBytes(file(), utf16File(u"[Почта]\nиван=пароль"_qs));
    EXPECT_EQ(kv::credentials::readText(file()), u"[Почта]\r\nиван=пароль"_qs);
    kv::credentials::replaceText(file(), u"[Почта]\r\nиван=пароль\r\n中=😀"_qs);
    EXPECT_EQ(readBytes(file()), utf16File(u"[Почта]\r\nиван=пароль\r\n中=😀"_qs));
}

TEST_F(Utf16File, ANameIsAddedToTheSectionsListInUtf16) {
    const kv::SectionsList list(dir_.path());
    writeBytes(list.path(), utf16File(u"Почта\r\n"_qs));
    EXPECT_EQ(list.names(), QStringList{u"Почта"_qs});
    list.append(u"Банк中"_qs);
    EXPECT_EQ(readBytes(list.path()), utf16File(u"Почта\r\nБанк中\r\n"_qs));
    EXPECT_EQ(list.names(), (QStringList{u"Почта"_qs, u"Банк中"_qs}));
}

// UTF-16 BE, UTF-32 and UTF-16 cut short: every reader and writer refuses the
// file with a message that names it, and it keeps its bytes.
TEST_F(Utf16File, OtherFormsOfUnicodeAreRefusedAndLeftAsTheyAre) {
    // An array, not a QByteArray: one made from the literal would end at its first zero byte.
    const char be[] = "\xfe\xff\x00[\x00"
                      "a\x00]";
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray(be, 8), " is UTF-16 BE text, which this program does not read"},
        {QByteArray("\xff\xfe\0\0[\0\0\0", 8), " is UTF-32 LE text"},
        {QByteArray("\0\0\xfe\xff\0\0\0[", 8), " is UTF-32 BE text"},
        {utf16File(u"[a]\r\nb=1"_qs) + 'x', " is UTF-16 text with an odd number of bytes"},
    };
    const kv::SectionsList list(dir_.path());
    for (const auto& c : cases) {
        writeBytes(file(), c.bytes);
        writeBytes(list.path(), c.bytes);
        const QString named = "The file " + file() + c.text;
        const std::function<void()> calls[] = {
            [&] { ListFile(file(), ListSplit::Whole); },
            [&] { ListFile(file(), ListSplit::NonEmptyLines); },
            [&] { kv::writePrivateProfileString("a", "b", "2", file()); },
            [&] { kv::credentials::readText(file()); },
            [&] { kv::credentials::replaceText(file(), "a=1"); },
        };
        for (const auto& call : calls)
            EXPECT_TRUE(errorOf(call).startsWith(named)) << errorOf(call).toStdString();
        EXPECT_TRUE(
            errorOf([&] { list.append("x"); }).startsWith("The file " + list.path() + c.text));
        EXPECT_TRUE(errorOf([&] { list.names(); }).startsWith("The file " + list.path() + c.text));
        EXPECT_EQ(readBytes(file()), c.bytes);
        EXPECT_EQ(readBytes(list.path()), c.bytes);
    }
}

} // namespace
