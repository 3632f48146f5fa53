// The hive file: its REGEDIT4 form, what it keeps across a write, and what a
// damaged file does.
#include "platform/MachineRoot.h"
#include "platform/RegistryHive.h"
#include "settings/Registry.h"

#include "MachineRootTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kv::platform::RegistryHive;
using kv::platform::RegValue;
namespace reg = kv::platform;

namespace {

// The path starts below HKEY_LOCAL_MACHINE: callers leave the root out, and the hive puts its name
// in front when it writes a header, as the expected bytes in the tests show.
const QString kKey = QStringLiteral("Software\\Korvalind");

// Each hive() call builds a new RegistryHive, so a write followed by a read has to meet in the
// file and not in the state of one object. The path is asked for on each call too, so a test may
// change the machine root first and then use the same helpers.
class HiveTest : public kvtest::MachineRootTest {
protected:
    RegistryHive hive() const { return RegistryHive(reg::hivePath()); }
    void writeFile(const QByteArray& bytes) const { kvtest::writeBytes(reg::hivePath(), bytes); }
    QByteArray fileBytes() const { return hiveBytes(); }
};

// Registry text carries its ending zero as data, so text("ru") is the three bytes 72 75 00 and
// text("") is one zero byte. Leaving the zero off makes a different value, which the hive writes
// as hex(1) and not in quotes.
RegValue text(const QByteArray& s) {
    return RegValue{reg::REG_SZ, s + '\0'};
}
// The digits are the stored bytes, lowest byte first: "2a000000" is the number 42 and stands in
// the file as dword:0000002a. Fewer than eight digits give a value shorter than a DWORD.
RegValue dwordLE(const char* hex) {
    return RegValue{reg::REG_DWORD, QByteArray::fromHex(hex)};
}

// ---- a new file

TEST_F(HiveTest, CreatesTheFolderAndTheFileWithTheRegedit4Header) {
    // Neither "machine" nor "root" has been made at this point, so the first createKey has to make
    // both levels before it can write the file.
    reg::setMachineRoot(dir_.file(QStringLiteral("machine/root")));
    ASSERT_TRUE(hive().createKey(kKey));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Filepath"), text("")));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("fsStayOnTop"), dwordLE("01000000")));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Lang"), text("ru")));
    // The whole file is compared, which also fixes the order: values stand in the order they were
    // first written, without sorting.
    EXPECT_EQ(fileBytes(), QByteArray("REGEDIT4\r\n"
                                      "\r\n"
                                      "[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"
                                      "\"Filepath\"=\"\"\r\n"
                                      "\"fsStayOnTop\"=dword:00000001\r\n"
                                      "\"Lang\"=\"ru\"\r\n"));
}

TEST_F(HiveTest, ANewKeyIsAppendedAsItsOwnBlock) {
    ASSERT_TRUE(hive().createKey(kKey));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Lock"), dwordLE("00000000")));
    // The leading backslash must be dropped. Kept, it would show up in the header as a doubled
    // separator after the root's name.
    ASSERT_TRUE(hive().createKey(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion")));
    EXPECT_EQ(fileBytes(), QByteArray("REGEDIT4\r\n"
                                      "\r\n"
                                      "[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"
                                      "\"Lock\"=dword:00000000\r\n"
                                      "\r\n"
                                      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
                                      "CurrentVersion]\r\n"));
}

TEST_F(HiveTest, AMissingFileHoldsOnlyTheRoot) {
    // The empty path is the root itself, which exists even without a file. Tests that need a write
    // to fail for another reason than a missing key use this path.
    EXPECT_TRUE(hive().keyExists(QString()));
    EXPECT_FALSE(hive().keyExists(kKey));
    EXPECT_FALSE(hive().readValue(kKey, QStringLiteral("Lang")));
    // writeValue does not create the key it is given. The refusal must also come before any file
    // is made, as the next check shows.
    EXPECT_FALSE(hive().writeValue(kKey, QStringLiteral("Lang"), text("ru")));
    EXPECT_FALSE(QFileInfo::exists(reg::hivePath()));
}

TEST_F(HiveTest, CreatingAKeyThatExistsLeavesTheFileAlone) {
    // The one header names Sub, so Software\Korvalind exists by implication, and the case differs
    // from that of both calls. Both creates must see the key as present and succeed without
    // writing, or a second header or changed line ends would appear.
    const QByteArray before = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\korvalind\\Sub]\n";
    writeFile(before);
    EXPECT_TRUE(hive().createKey(kKey));
    EXPECT_TRUE(hive().createKey(QStringLiteral("software\\KORVALIND\\sub")));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(HiveTest, PathsThatNameNoKeyAreRefused) {
    // A doubled backslash leaves an empty name between two separators. A CR or LF inside a name
    // would cut the header line in two once written, so such a path has to be refused before it
    // reaches the file.
    for (const QString& path :
         {QStringLiteral("Software\\\\Korvalind"), QStringLiteral("Software\nKorvalind"),
          QStringLiteral("Soft\rware")}) {
        EXPECT_FALSE(hive().createKey(path)) << path.toStdString();
        EXPECT_FALSE(hive().keyExists(path)) << path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(reg::hivePath()));
}

// ---- every kind of value goes in and comes back

struct RoundTrip {
    // Becomes the last part of the test's name, so it must be unique in its suite and hold nothing
    // but letters, digits and underscores.
    const char* label;
    RegValue value;
    // Most cases include the line end here, so the prefix check also proves that nothing follows
    // the data. LongBinary stops shortly after its first wrap instead.
    const char* line; // how it starts in the file
};

class HiveRoundTrip : public HiveTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(HiveRoundTrip, ReadsBackWhatWasWritten) {
    const RoundTrip& c = GetParam();
    ASSERT_TRUE(hive().createKey(kKey));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("V"), c.value));
    // Type and bytes must both survive, so a value that changes from REG_SZ to REG_BINARY on the
    // way would fail even with equal data.
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("V")), c.value);
    const QByteArray file = fileBytes();
    const qsizetype at = file.indexOf("\"V\"=");
    ASSERT_GE(at, 0);
    // The search begins at the name, so the header and key lines above do not matter here.
    EXPECT_TRUE(file.mid(at).startsWith(c.line)) << file.mid(at).toStdString();
    // A second value after it is still read as its own line.
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("After"), text("x")));
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("After")), text("x"));
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("V")), c.value);
}

// Quotes are used for text that ends in its zero and has no line break; other text falls back to
// hex(1), because a raw line break would split the line. A DWORD that is not four bytes long
// becomes hex(4), plain binary is hex: without a number, and an unusual type prints its number in
// hex, 0x0b as hex(b). The explicit lengths for %TEMP% and MultiText are needed because a
// QByteArray built from a bare C string stops at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Values, HiveRoundTrip,
    ::testing::Values(
        RoundTrip{"PlainText", text("C:/Users/me/pass.txt"), "\"V\"=\"C:/Users/me/pass.txt\"\r\n"},
        RoundTrip{"EmptyText", text(""), "\"V\"=\"\"\r\n"},
        RoundTrip{"QuotesAndBackslashes", text("say \"hi\" C:\\dir\\"),
                  "\"V\"=\"say \\\"hi\\\" C:\\\\dir\\\\\"\r\n"},
        RoundTrip{"CodePageBytes", text("\xd0\x9f\xe0\xff"), "\"V\"=\"\xd0\x9f\xe0\xff\"\r\n"},
        RoundTrip{"TextWithLineBreak", text("a\r\nb"), "\"V\"=hex(1):61,0d,0a,62,00\r\n"},
        RoundTrip{"TextWithoutZero", RegValue{reg::REG_SZ, "ab"}, "\"V\"=hex(1):61,62\r\n"},
        RoundTrip{"TextOfSizeZero", RegValue{reg::REG_SZ, ""}, "\"V\"=hex(1):\r\n"},
        RoundTrip{"ExpandableText", RegValue{reg::REG_EXPAND_SZ, QByteArray("%TEMP%", 7)},
                  "\"V\"=hex(2):25,54,45,4d,50,25,00\r\n"},
        RoundTrip{"Dword", dwordLE("2a000000"), "\"V\"=dword:0000002a\r\n"},
        RoundTrip{"NegativeDword", dwordLE("ffffffff"), "\"V\"=dword:ffffffff\r\n"},
        RoundTrip{"ShortDword", dwordLE("0100"), "\"V\"=hex(4):01,00\r\n"},
        RoundTrip{"EmptyBinary", RegValue{reg::REG_BINARY, ""}, "\"V\"=hex:\r\n"},
        RoundTrip{"LongBinary", RegValue{reg::REG_BINARY, QByteArray(100, '\x5a')},
                  "\"V\"=hex:5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,"
                  "\\\r\n  5a,"},
        RoundTrip{"MultiText", RegValue{reg::REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)},
                  "\"V\"=hex(7):61,00,62,00,00\r\n"},
        RoundTrip{"OddType", RegValue{0x0b, QByteArray::fromHex("0102")},
                  "\"V\"=hex(b):01,02\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HiveTest, DefaultValueIsWrittenWithAt) {
    ASSERT_TRUE(hive().createKey(kKey));
    ASSERT_TRUE(hive().writeValue(kKey, QString(), text("d")));
    // The default value has the empty name and is written as a bare @, not as a pair of empty
    // quotes.
    EXPECT_TRUE(fileBytes().endsWith("]\r\n@=\"d\"\r\n"));
    EXPECT_EQ(hive().readValue(kKey, QString()), text("d"));
}

// ---- lines written by hand

struct HandLine {
    const char* label;
    const char* line;
    // nullopt means the line must read as a missing value, not as an empty or partly parsed one.
    std::optional<RegValue> value; // of the value named "V" ("" for @)
};

class HiveHandLine : public HiveTest, public ::testing::WithParamInterface<HandLine> {};

TEST_P(HiveHandLine, IsReadAsRegeditWouldReadIt) {
    const HandLine& c = GetParam();
    // The line under test is followed by a good one, so each case also shows that a bad line
    // spoils nothing below it.
    writeFile(QByteArray("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n") + c.line +
              "\n\"Next\"=\"n\"\n");
    // A line that starts with @ holds the value with the empty name; all other cases are asked for
    // as V, even where the line names something else.
    const QString name =
        QByteArray(c.line).trimmed().startsWith('@') ? QString() : QStringLiteral("V");
    EXPECT_EQ(hive().readValue(kKey, name), c.value);
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("Next")), text("n"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HiveHandLine,
    ::testing::Values(
        HandLine{"Spacing", "  \"V\" \t=  \"x\"  ", text("x")},
        HandLine{"UpperDword", "\"V\"=DWORD:0000002A", dwordLE("2a000000")},
        HandLine{"ShortDwordDigits", "\"V\"=dword:1", dwordLE("01000000")},
        HandLine{"Escapes", "\"V\"=\"a\\\"b\\\\c\\n\"", text("a\"b\\c\\n")},
        HandLine{"HexSpaced", "\"V\"=hex: 1, 0a ,ff", RegValue{reg::REG_BINARY, "\x01\x0a\xff"}},
        HandLine{"HexContinued", "\"V\"=hex(2):41,\\\n  42,\\\n  43,00",
                 RegValue{reg::REG_EXPAND_SZ, QByteArray("ABC", 4)}},
        HandLine{"HexTrailingComma", "\"V\"=hex:01,", RegValue{reg::REG_BINARY, "\x01"}},
        HandLine{"Default", "@=\"def\"", text("def")},
        HandLine{"EscapedName", "\"V\\\"\"=\"x\"", std::nullopt},
        HandLine{"UnterminatedText", "\"V\"=\"abc", std::nullopt},
        HandLine{"TextThenGarbage", "\"V\"=\"abc\" junk", std::nullopt},
        HandLine{"DwordTooLong", "\"V\"=dword:123456789", std::nullopt},
        HandLine{"DwordNotHex", "\"V\"=dword:12g4", std::nullopt},
        HandLine{"HexNotHex", "\"V\"=hex:1g", std::nullopt},
        HandLine{"HexByteTooLong", "\"V\"=hex:123", std::nullopt},
        HandLine{"HexNoColon", "\"V\"=hex(2)41,00", std::nullopt},
        HandLine{"DeleteMark", "\"V\"=-", std::nullopt}, HandLine{"NoData", "\"V\"=", std::nullopt},
        HandLine{"NoEquals", "\"V\" \"x\"", std::nullopt},
        HandLine{"Comment", ";\"V\"=\"x\"", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HiveTest, KeysAndNamesMatchWithoutRegardToCase) {
    writeFile("REGEDIT4\n\n[hkey_local_machine\\SOFTWARE\\korvalind]\n\"FilePath\"=\"a\"\n"
              "\"Имя\"=\"b\"\n");
    EXPECT_TRUE(hive().keyExists(QStringLiteral("software\\Korvalind")));
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("FILEPATH")), text("a"));
    // The name differs in case in Cyrillic letters, so comparing with ASCII folding alone would
    // miss it.
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("имЯ")), text("b"));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Filepath"), text("c")));
    // The value is replaced in place and the name keeps the file's spelling, FilePath, though the
    // caller wrote Filepath.
    EXPECT_EQ(fileBytes(), "REGEDIT4\n\n[hkey_local_machine\\SOFTWARE\\korvalind]\n"
                           "\"FilePath\"=\"c\"\n\"Имя\"=\"b\"\n");
}

TEST_F(HiveTest, ASubkeyHeaderImpliesTheKeysAboveIt) {
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\A\\B]\n\"x\"=\"1\"\n");
    EXPECT_TRUE(hive().keyExists(QStringLiteral("Software")));
    EXPECT_TRUE(hive().keyExists(QStringLiteral("software\\a")));
    // Separators at either end of the path are ignored, unlike the doubled one in the middle that
    // is refused above.
    EXPECT_TRUE(hive().keyExists(QStringLiteral("\\Software\\A\\B\\")));
    EXPECT_FALSE(hive().keyExists(QStringLiteral("Software\\A\\B\\C")));
    // Matching goes by whole path parts. A plain prefix comparison would find Soft inside Software
    // and report a key that is not there.
    EXPECT_FALSE(hive().keyExists(QStringLiteral("Software\\AB")));
    EXPECT_FALSE(hive().keyExists(QStringLiteral("Soft")));
    // A value of an implied key gets the key's own header.
    ASSERT_TRUE(hive().writeValue(QStringLiteral("Software\\A"), QStringLiteral("y"), text("2")));
    // The new block goes to the end of the file after a blank line, with the LF line ends the file
    // already uses. The block of the subkey is not touched.
    EXPECT_EQ(fileBytes(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\A\\B]\n\"x\"=\"1\"\n"
                           "\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"y\"=\"2\"\n");
    // x sits under Software\A\B and must not be taken for a value of the parent, although the
    // parent exists because of that same header.
    EXPECT_FALSE(hive().readValue(QStringLiteral("Software\\A"), QStringLiteral("x")));
}

TEST_F(HiveTest, ValuesOfOtherRootsAndDeletedKeysAreNotOurs) {
    // Both blocks carry the right key path and a Lang line, yet neither counts: the first has
    // another root, and the minus in the second marks a deletion.
    writeFile("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Korvalind]\n\"Lang\"=\"en\"\n"
              "[-HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"Lang\"=\"de\"\n");
    EXPECT_FALSE(hive().keyExists(kKey));
    EXPECT_FALSE(hive().readValue(kKey, QStringLiteral("Lang")));
}

TEST_F(HiveTest, ABrokenHeaderEndsTheBlockBeforeIt) {
    // The second header lacks its closing bracket. If it were skipped as junk, its Lang line would
    // fall into the block above, and since the last line of a name counts, the read would give en
    // and not ru.
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"Lang\"=\"ru\"\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Other\n\"Lang\"=\"en\"\n");
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("Lang")), text("ru"));
    EXPECT_FALSE(hive().keyExists(QStringLiteral("Software\\Other")));
}

TEST_F(HiveTest, OfSeveralLinesOfOneNameTheLastCountsAndAWriteKeepsOne) {
    // Two blocks name the same key in different case, and the Lang lines differ in case as well.
    // All of them belong to one key and one value, and the later line decides.
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"Lang\"=\"ru\"\n"
              "\"x\"=\"1\"\n\n[HKEY_LOCAL_MACHINE\\Software\\korvalind]\n\"LANG\"=\"en\"\n");
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("lang")), text("en"));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Lang"), text("de")));
    // The write fills the last of the lines and removes the earlier ones. Had it changed just the
    // first, the next read would still return the old en.
    EXPECT_EQ(fileBytes(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n"
                           "\"x\"=\"1\"\n\n[HKEY_LOCAL_MACHINE\\Software\\korvalind]\n"
                           "\"LANG\"=\"de\"\n");
}

TEST_F(HiveTest, DeleteRemovesTheValueLines) {
    // The value runs over two lines. Removing it must take the continuation line along, or a stray
    // 00 would stay behind in the block.
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"Buttons\"=hex:01,\\\n"
              "  00\n\"Lock\"=dword:00000000\n");
    EXPECT_TRUE(hive().deleteValue(kKey, QStringLiteral("buttons")));
    // The second call reports false because nothing of that name is left to remove.
    EXPECT_FALSE(hive().deleteValue(kKey, QStringLiteral("buttons")));
    EXPECT_EQ(fileBytes(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n"
                           "\"Lock\"=dword:00000000\n");
}

TEST_F(HiveTest, EveryReadGoesToTheFile) {
    // One object is kept through all the rewrites here, unlike in the other tests, so data cached
    // inside it would show up as an old answer.
    RegistryHive h = hive();
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"Lang\"=\"ru\"\n");
    EXPECT_EQ(h.readValue(kKey, QStringLiteral("Lang")), text("ru"));
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"Lang\"=\"en\"\n");
    EXPECT_EQ(h.readValue(kKey, QStringLiteral("Lang")), text("en"));
    writeFile("REGEDIT4\n");
    EXPECT_FALSE(h.keyExists(kKey));
}

// ---- a hand-edited file keeps every other byte

struct Eol {
    const char* label;
    const char* eol;
};

// The file is built in two halves that meet right after the last value of the program's key. A
// test can therefore state where a new line must land by putting it between head() and tail().
class HiveHandEdited : public HiveTest, public ::testing::WithParamInterface<Eol> {
protected:
    // The file with its line ends made `eol`.
    static QByteArray lines(std::initializer_list<const char*> list) {
        // Each entry gets a line end, the last one too, and an empty string makes a blank line.
        QByteArray out;
        for (const char* l : list)
            out += QByteArray(l) + GetParam().eol;
        return out;
    }
    // The same Lang name stands first under HKEY_CURRENT_USER as a decoy. Uneven spaces, a wrapped
    // hex value and a meaningless line follow, so that a writer that parses and reprints the file
    // would be caught.
    QByteArray head() const {
        return lines({"REGEDIT4", "", "; kept by hand", "[HKEY_CURRENT_USER\\Software\\Korvalind]",
                      "\"Lang\"=\"en\"", "", "[HKEY_LOCAL_MACHINE\\Software\\Korvalind]",
                      "\"Filepath\" =  \"/home/me/pass.txt\"",
                      "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\",
                      "  14,15,16,17", "this line means nothing", "\"Lang\" = \"ru\"  "});
    }
    // Starts with a comment and a blank line, which stay below the key's values when a value is
    // added.
    QByteArray tail() const {
        return lines({"; after the values", "", "[-HKEY_LOCAL_MACHINE\\Software\\Gone]",
                      "[HKEY_LOCAL_MACHINE\\Software\\Other]", "@=\"x\"", "weird = line",
                      "\"Lock\"=dword:00000001"});
    }
};

TEST_P(HiveHandEdited, ChangingAValueChangesOnlyItsLine) {
    writeFile(head() + tail());
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("LANG"), text("en")));
    QByteArray expected = head() + tail();
    // The part up to and including the equals sign and its following space is kept as typed, while
    // the blanks after the old data go. The decoy line has no spaces around its equals sign, so
    // this replacement cannot hit it.
    expected.replace(QByteArray("\"Lang\" = \"ru\"  ") + GetParam().eol,
                     QByteArray("\"Lang\" = \"en\"") + GetParam().eol);
    EXPECT_EQ(fileBytes(), expected);
}

TEST_P(HiveHandEdited, ANewValueGoesAfterTheKeysLastValue) {
    writeFile(head() + tail());
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Buttons"), dwordLE("00000000")));
    // The new line comes after the key's last value and before the comment, even though a
    // meaningless line stands between two of the values.
    EXPECT_EQ(fileBytes(), head() + lines({"\"Buttons\"=dword:00000000"}) + tail());
    // The first line gives 20 bytes and its continuation 4, so all 24 must still be read as one
    // value after the insertion.
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("Blob")),
              (RegValue{reg::REG_BINARY, QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"
                                                             "1011121314151617")}));
    EXPECT_EQ(hive().readValue(QStringLiteral("Software\\Other"), QStringLiteral("lock")),
              dwordLE("01000000"));
}

TEST_P(HiveHandEdited, ANewKeyIsAppendedWithTheFilesLineEnds) {
    writeFile(head() + tail());
    ASSERT_TRUE(hive().createKey(QStringLiteral("Software\\New")));
    EXPECT_EQ(fileBytes(), head() + tail() + lines({"", "[HKEY_LOCAL_MACHINE\\Software\\New]"}));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, HiveHandEdited,
                         ::testing::Values(Eol{"CrLf", "\r\n"}, Eol{"Lf", "\n"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(HiveTest, ALastLineWithoutLineEndGetsOneBeforeANewLine) {
    // The last line has no line end. Appending straight to it would glue "b" onto the line of "a"
    // and damage both, so CR LF, as used in the rest of the file, has to be added first.
    writeFile("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n\"a\"=\"1\"");
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("b"), text("2")));
    EXPECT_EQ(fileBytes(),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n\"a\"=\"1\"\r\n"
              "\"b\"=\"2\"\r\n");
}

// ---- damaged files

struct Damage {
    const char* label;
    QByteArray junk; // put between the program's values
};

class HiveDamaged : public HiveTest, public ::testing::WithParamInterface<Damage> {};

// The value that changes lies beyond the junk, so the writer must get past the junk to find it and
// then put the junk back byte for byte.
TEST_P(HiveDamaged, KeepsTheJunkAndEveryKeyAcrossAWrite) {
    const QByteArray before = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n"
                              "\"Lang\"=\"ru\"\n";
    const QByteArray after = "\n[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"x\"=\"1\"\n";
    writeFile(before + GetParam().junk + after);
    EXPECT_TRUE(hive().keyExists(kKey));
    EXPECT_TRUE(hive().keyExists(QStringLiteral("Software\\Other")));
    EXPECT_EQ(hive().readValue(QStringLiteral("Software\\Other"), QStringLiteral("x")), text("1"));
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("Lang")), text("ru"));

    ASSERT_TRUE(
        hive().writeValue(QStringLiteral("Software\\Other"), QStringLiteral("x"), text("2")));
    QByteArray expected = before + GetParam().junk + after;
    // The expected file is the old one with a single replacement, so any cleaning up of the junk
    // makes the comparison fail.
    expected.replace("\"x\"=\"1\"", "\"x\"=\"2\"");
    EXPECT_EQ(fileBytes(), expected);
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("Lang")), text("ru"));
}

// Each junk block ends in a line feed, so what follows starts on its own line. Binary gives its
// length because it contains zero bytes. A CR in the middle of a line, as in LoneCarriageReturns,
// is no line end here and is kept. The megabyte cases check that long lines are neither cut nor
// refused.
INSTANTIATE_TEST_SUITE_P(
    Junk, HiveDamaged,
    ::testing::Values(Damage{"Binary",
                             QByteArray("\x00\xff\xfe\x01\x1b[0m\x80\x00\n\x7f\x00\x00\n", 15)},
                      Damage{"UnterminatedQuotes", "\"Broken=\"abc\n\"Also\"=\"abc\n\"\n"},
                      Damage{"LoneCarriageReturns", "\"a\"=\"1\"\r\"b\"\r=\r\n"},
                      Damage{"HexRunningIntoAHeader",
                             "\"bin\"=hex:01,02,\\\n[HKEY_LOCAL_MACHINE\\Software\\Third]\n"},
                      Damage{"HexRunningIntoGarbage", "\"bin\"=hex:01,\\\n  zz,\\\n"},
                      Damage{"MegabyteLine", QByteArray(1 << 20, 'Q') + "\n"},
                      Damage{"MegabyteTextValue", "\"Big\"=\"" + QByteArray(1 << 20, 'b') + "\"\n"},
                      Damage{"MegabyteHexValue", "\"Hex\"=hex:" + QByteArray(1 << 20, 'a') + "\n"},
                      Damage{"OnlyBrackets", "[\n]\n[[]]\n[HKEY_LOCAL_MACHINE\\\\]\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HiveTest, AContinuationNeverSwallowsTheNextHeader) {
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"bin\"=hex:01,\\\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Next]\n\"x\"=\"1\"\n");
    // The trailing backslash asks for another line, but the next one is a header. The value ends
    // with the byte it has, 01, and the header opens its block as usual.
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("bin")), (RegValue{reg::REG_BINARY, "\x01"}));
    EXPECT_EQ(hive().readValue(QStringLiteral("Software\\Next"), QStringLiteral("x")), text("1"));
}

TEST_F(HiveTest, ABrokenLineOfTheNameReadsAsMissingAndAWriteMendsIt) {
    // The quote is never closed, and the damage ends with the line: the comment below is not drawn
    // into the text, and the write replaces this one line.
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"Lang\"=\"ru\n; end\n");
    EXPECT_FALSE(hive().readValue(kKey, QStringLiteral("Lang")));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Lang"), text("en")));
    EXPECT_EQ(fileBytes(),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"Lang\"=\"en\"\n; end\n");
}

// ---- lone carriage returns: a CR LF file cut by one byte, or CR CR LF

struct CrCase {
    const char* label;
    QByteArray tail;    // after the header line of the program's key
    QByteArray written; // the same after a write of Lang
};

class HiveLoneCr : public HiveTest, public ::testing::WithParamInterface<CrCase> {};

// A CR at the end of the file, or one in front of CR LF, belongs to the line end. Taken as data it
// would make dword:00000000 unreadable.
TEST_P(HiveLoneCr, CountsAsTheLineEndAndAWriteLeavesCrLf) {
    const QByteArray head = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n";
    writeFile(head + GetParam().tail);
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("Buttons")), dwordLE("00000000"));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Lang"), text("en")));
    // Line ends are repaired on lines the write was not aimed at, too: in CrCrLf the line of "x"
    // also goes from CR CR LF to CR LF, and no blank line arises from the extra CR.
    EXPECT_EQ(fileBytes(), head + GetParam().written);
    EXPECT_EQ(hive().readValue(kKey, QStringLiteral("Buttons")), dwordLE("00000000"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HiveLoneCr,
    ::testing::Values(CrCase{"CutAfterTheCr", "\"Buttons\"=dword:00000000\r",
                             "\"Buttons\"=dword:00000000\r\n\"Lang\"=\"en\"\r\n"},
                      CrCase{"CrCrLf", "\"Buttons\"=dword:00000000\r\r\n\"x\"=\"1\"\r\r\n",
                             "\"Buttons\"=dword:00000000\r\n\"x\"=\"1\"\r\n\"Lang\"=\"en\"\r\n"},
                      CrCase{"ValueReplacedOnACutLine",
                             "\"Buttons\"=dword:00000000\r\n\"Lang\"=\"ru\"\r",
                             "\"Buttons\"=dword:00000000\r\n\"Lang\"=\"en\"\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HiveTest, AHeaderCutAfterItsCrStillNamesTheKey) {
    // The CR after the bracket must not stop the header from being recognised. The write then
    // completes the line end before adding the value below it.
    writeFile("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r");
    EXPECT_TRUE(hive().keyExists(kKey));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Lang"), text("en")));
    EXPECT_EQ(fileBytes(),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n\"Lang\"=\"en\"\r\n");
}

// ---- files that are no hive: refused with the store's own texts, never waited on

struct SpecialHive {
    const char* label;
    // Puts the special file at the hive's path before the test first looks there.
    std::function<void(const QString& hive)> make;
};

class HiveSpecialFile : public HiveTest, public ::testing::WithParamInterface<SpecialHive> {};

// Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no end, so
// the kind of file has to be checked before its contents are read. A mistake here shows as a hang
// or as growing memory, not as a failed check.
TEST_P(HiveSpecialFile, IsRefusedWithTheStoreTexts) {
    GetParam().make(reg::hivePath());
    const QFileInfo before(reg::hivePath());
    EXPECT_FALSE(hive().keyExists(kKey));
    EXPECT_FALSE(hive().readValue(kKey, QStringLiteral("Buttons")));
    // Writing to the root rules out a missing key as the cause; the refusal has to come from the
    // file.
    EXPECT_FALSE(hive().writeValue(QString(), QStringLiteral("Lang"), text("en")));
    kv::settings::Registry store;
    EXPECT_FALSE(store.openKey(kv::settings::kProgramKey, false));
    EXPECT_FALSE(store.openKey(kv::settings::kProgramKey, true));
    EXPECT_EQ(kvtest::errorOf([&] { store.readInteger(QStringLiteral("Buttons")); }),
              QStringLiteral("Failed to get data for 'Buttons'"));
    EXPECT_EQ(kvtest::errorOf([&] { store.createKey(kv::settings::kProgramKey); }),
              QStringLiteral("Failed to create key Software\\Korvalind"));
    const QFileInfo after(reg::hivePath());
    // A write that replaced the path with a new file would turn the link into a regular file, and
    // this comparison would show it.
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HiveSpecialFile,
    ::testing::Values(
        SpecialHive{"Fifo",
                    [](const QString& h) {
                        // A failing ASSERT returns from this lambda alone, so the test body still
                        // runs on after it.
                        ASSERT_EQ(::mkfifo(QFile::encodeName(h).constData(), 0600), 0);
                    }},
        SpecialHive{"LinkToDevZero",
                    [](const QString& h) { ASSERT_TRUE(QFile::link("/dev/zero", h)); }},
        SpecialHive{"Over64MiB",
                    [](const QString& h) {
                        QFile f(h);
                        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                        f.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n");
                        // One byte over 64 MiB. The header and key at the start are well formed,
                        // so size is the one reason left to refuse the file.
                        ASSERT_TRUE(f.resize(64 * 1024 * 1024 + 1)); // sparse
                    }}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- modes in a user's own machine root

TEST_F(HiveTest, AUsersOwnRootIsForTheOwnerOnly) {
    const QString root = dir_.file(QStringLiteral("korvalind"));
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0); // an earlier run's folder
    reg::setMachineRoot(root);
    // With this mask, files and folders made with default modes would be 0644 and 0755. The strict
    // modes checked below must therefore come from the code under test. The mask belongs to the
    // whole process, so it is put back before the checks.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(hive().createKey(kKey));
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Lang"), text("ru")));
    const QString windows = reg::windowsDirectory();
    ::umask(mask);
    EXPECT_EQ(kvtest::fileMode(root), 0700u);
    EXPECT_EQ(kvtest::fileMode(windows), 0700u);
    EXPECT_EQ(kvtest::fileMode(reg::hivePath()), 0600u);
    // The lock file lies beside the hive and needs the same narrow mode.
    EXPECT_EQ(kvtest::fileMode(reg::hivePath() + QStringLiteral(".lock")), 0600u);
    // A hive an earlier run left open to others is closed by the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(reg::hivePath()).constData(), 0644), 0);
    ASSERT_TRUE(hive().writeValue(kKey, QStringLiteral("Lang"), text("en")));
    EXPECT_EQ(kvtest::fileMode(reg::hivePath()), 0600u);
}

// ---- no right to write

TEST_F(HiveTest, AFolderThatCannotBeMadeMakesWritesFail) {
    makeUnwritable();
    EXPECT_FALSE(hive().createKey(kKey));
    // The root exists without any file, so this write fails because of the folder and not because
    // of a missing key.
    EXPECT_FALSE(hive().writeValue(QString(), QStringLiteral("Lang"), text("ru")));
    EXPECT_FALSE(hive().keyExists(kKey));
    EXPECT_FALSE(hive().readValue(kKey, QStringLiteral("Lang")));
}

TEST_F(HiveTest, AHiveThatCannotBeReadIsNeverWrittenOver) {
    // Making the path with /inside turns the hive's own path into a folder that is not empty. It
    // cannot be read as a file, nor can a rename put a file in its place.
    ASSERT_TRUE(QDir().mkpath(reg::hivePath() + QStringLiteral("/inside")));
    EXPECT_FALSE(hive().createKey(kKey));
    EXPECT_FALSE(hive().writeValue(QString(), QStringLiteral("Lang"), text("ru")));
    EXPECT_TRUE(QFileInfo(reg::hivePath() + QStringLiteral("/inside")).isDir());
}

// ---- two writers at once

TEST_F(HiveTest, WritersInTwoProcessesLoseNothing) {
    // The key is made before the fork, so the children compete over values alone.
    ASSERT_TRUE(hive().createKey(kKey));
    constexpr int kEach = 40;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            bool ok = true;
            // The call stands before && ok, so each write is still tried after an earlier one has
            // failed.
            for (int k = 0; k < kEach; ++k)
                ok = hive().writeValue(kKey, QStringLiteral("w%1_%2").arg(w).arg(k),
                                       dwordLE("01000000")) &&
                     ok;
            // _exit leaves the child without running destructors, exit handlers or the rest of the
            // test, which belong to the parent.
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 80 values must be there. If a writer read the file outside the lock, it could put back
    // an old copy and drop what the other had just added.
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < kEach; ++k)
            EXPECT_TRUE(hive().readValue(kKey, QStringLiteral("w%1_%2").arg(w).arg(k)))
                << w << " " << k;
    // The lock file stays after use. Deleting it could let one process lock the removed file while
    // another locks a new one of the same name.
    EXPECT_TRUE(QFileInfo::exists(reg::hivePath() + QStringLiteral(".lock")));
}

} // namespace
