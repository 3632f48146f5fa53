// The settings store handle: open and create keys, typed reads and writes,
// and the errors the user sees.
#include "base/Error.h"
#include "platform/MachineRoot.h"
#include "platform/NativePath.h"
#include "settings/Registry.h"

#include "MachineRootTest.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <gtest/gtest.h>
#include <variant>

using kv::settings::kPasswordKey;
using kv::settings::kProgramKey;
using kv::settings::Registry;
using kvtest::errorOf;
using kvtest::kProgramHeader;

namespace {

using StoreTest = kvtest::MachineRootTest;

// The main window's creation routine: the first-run values only when the key is missing.
void firstRun(Registry& r) {
    // A missing key makes openKey return false, not throw, and the handle then has no current key.
    // Creating the key is therefore left to writeFirstRunValues, and its error is what a caller of
    // this helper sees when the store cannot be written.
    if (!r.openKey(kProgramKey, false))
        kv::settings::writeFirstRunValues(r);
}

// ---- keys

TEST_F(StoreTest, ANewHandleHasNoCurrentKey) {
    // Without a current key a text read gives empty text, while integer and bool reads and the
    // three writes raise an error naming the value. Code that reads a text cannot tell a handle
    // without a key from a missing value.
    Registry r;
    EXPECT_FALSE(r.hasCurrentKey());
    EXPECT_EQ(r.readString(QStringLiteral("Lang")), QString());
    EXPECT_EQ(errorOf([&] { r.readInteger(QStringLiteral("Lock")); }),
              QStringLiteral("Failed to get data for 'Lock'"));
    EXPECT_EQ(errorOf([&] { r.readBool(QStringLiteral("Lock")); }),
              QStringLiteral("Failed to get data for 'Lock'"));
    // Each write is wrapped in a std::function so that the three go through one check; they use
    // the same value name and so must give the same message.
    for (const auto& write : std::initializer_list<std::function<void()>>{
             [&] { r.writeString(QStringLiteral("Lang"), QStringLiteral("ru")); },
             [&] { r.writeInteger(QStringLiteral("Lang"), 1); },
             [&] { r.writeBool(QStringLiteral("Lang"), true); }})
        EXPECT_EQ(errorOf(write), QStringLiteral("Failed to set data for 'Lang'"));
    // The refused writes must not bring the hive file into being as a side effect.
    EXPECT_FALSE(QFileInfo::exists(kv::platform::hivePath()));
}

TEST_F(StoreTest, OpeningAMissingKeyWithoutCreatingFailsQuietlyAndChangesNothing) {
    writeHive(kProgramHeader);
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, false));
    // The failed open does not clear the handle: the key opened before stays current, so a caller
    // that ignores the false result goes on reading and writing in that earlier key.
    EXPECT_FALSE(r.openKey(QStringLiteral("Software\\Missing"), false));
    EXPECT_TRUE(r.hasCurrentKey());
    EXPECT_EQ(r.currentPath(), kProgramKey);
    EXPECT_EQ(hiveBytes(), kProgramHeader);
}

TEST_F(StoreTest, OpeningWithCreatingMakesTheKeyAndMakesItCurrent) {
    Registry r;
    ASSERT_TRUE(r.openKey(kPasswordKey, true));
    EXPECT_EQ(r.currentPath(), kPasswordKey);
    r.writeString(QStringLiteral("DestParam"), QStringLiteral("x"));
    Registry other;
    // Opened without creating, this parent can be found only because making the password key below
    // it made the whole path.
    EXPECT_TRUE(other.openKey(QStringLiteral("Software\\Microsoft"), false));
    EXPECT_TRUE(other.openKey(kPasswordKey, false));
    // Written as DestParam and read as destparam: value names are matched without regard to case.
    EXPECT_EQ(other.readString(QStringLiteral("destparam")), QStringLiteral("x"));
}

TEST_F(StoreTest, ALeadingBackslashIsTheSameKey) {
    Registry r;
    ASSERT_TRUE(r.openKey(QStringLiteral("\\Software\\Korvalind"), true));
    r.writeString(QStringLiteral("Lang"), QStringLiteral("en"));
    Registry other;
    ASSERT_TRUE(other.openKey(kProgramKey, false));
    EXPECT_EQ(other.readString(QStringLiteral("Lang")), QStringLiteral("en"));
    // A single heading shows two things: the spelling with the backslash made no second key, and
    // the parent Software got no heading of its own in the file.
    EXPECT_EQ(hiveBytes().count("[HKEY_LOCAL_MACHINE"), 1);
}

TEST_F(StoreTest, CreateKeyLeavesTheCurrentKeyAsItWas) {
    Registry r;
    ASSERT_TRUE(r.openKey(kPasswordKey, true));
    // Unlike openKey with creating, createKey does not move the handle, so writes made after it
    // still go to the password key.
    r.createKey(kProgramKey);
    EXPECT_EQ(r.currentPath(), kPasswordKey);
    Registry other;
    EXPECT_TRUE(other.openKey(kProgramKey, false));
}

TEST_F(StoreTest, CloseKeyLeavesAUsableHandle) {
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, true));
    r.closeKey();
    EXPECT_FALSE(r.hasCurrentKey());
    // After closeKey the handle behaves like a new one: the write is refused with an error and
    // does not go to the key that was open.
    EXPECT_EQ(errorOf([&] { r.writeBool(QStringLiteral("Lock"), true); }),
              QStringLiteral("Failed to set data for 'Lock'"));
    ASSERT_TRUE(r.openKey(kProgramKey, false));
    r.writeBool(QStringLiteral("Lock"), true);
    EXPECT_TRUE(r.readBool(QStringLiteral("Lock")));
}

// ---- reads: results and errors by stored value

using Result = std::variant<QString, qint32, bool>;

// One row of the read table. A row that expects an error still fills in the expected result, but
// the test does not compare it.
struct ReadCase {
    const char* label;
    // Put into the hive as it stands, without its line end, which the test adds; an empty one
    // leaves just a blank line.
    const char* line;  // the stored value line ("" for none)
    // The test compares this with the first two words and takes everything else for a bool read,
    // so a misspelt word would silently test readBool.
    const char* read;  // "string", "integer" or "bool"
    const char* name;  // the name read
    Result expected;   // what the read gives ...
    const char* error; // ... or the error it throws ("" for none)
};

// The rows show that text ends at its first zero byte or, without one, at the end of the data:
// 72,75,00,65,6e,00 gives "ru". Plain and expandable text are accepted. Data of size zero gives
// empty text even when its type is binary, while binary or multi-string data with bytes in it is
// an invalid type. A missing value is empty text, not an error.
class StoreRead : public StoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(StoreRead, GivesTheValueOrTheError) {
    const ReadCase& c = GetParam();
    // The second value after the one under test makes sure that the key is not empty in the rows
    // without a line, so a missing value is told by its name.
    writeHive(kProgramHeader + QByteArray(c.line) + "\r\n\"Other\"=\"o\"\r\n");
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, false));
    const QString name = QString::fromUtf8(c.name);
    const std::string read = c.read;
    Result got;
    // The lambda stores the result from inside the error catcher. When the read throws, got keeps
    // its starting state, an empty QString, which is why it is compared only after the error is
    // known to be empty.
    const QString error = errorOf([&] {
        if (read == "string")
            got = r.readString(name);
        else if (read == "integer")
            got = r.readInteger(name);
        else
            got = r.readBool(name);
    });
    EXPECT_EQ(error, QString::fromUtf8(c.error));
    if (error.isEmpty()) {
        // Variants are equal only if they hold the same alternative, so this checks the type of
        // the result too: an integer 1 would not match true.
        EXPECT_EQ(got, c.expected);
    }
}

const char* const kNoError = "";

INSTANTIATE_TEST_SUITE_P(
    Values, StoreRead,
    ::testing::Values(
        ReadCase{"TextMissing", "", "string", "FilePath", QString(), kNoError},
        ReadCase{"Text", "\"Lang\"=\"ru\"", "string", "Lang", QStringLiteral("ru"), kNoError},
        ReadCase{"TextOtherCase", "\"Filepath\"=\"/p\"", "string", "FILEPATH", QStringLiteral("/p"),
                 kNoError},
        ReadCase{"TextCyrillic", "\"Lang\"=\"\xd1\x80\xd1\x83\"", "string", "Lang",
                 QStringLiteral("ру"), kNoError},
        ReadCase{"TextUpToFirstZero", "\"Lang\"=hex(1):72,75,00,65,6e,00", "string", "Lang",
                 QStringLiteral("ru"), kNoError},
        ReadCase{"TextWithoutZero", "\"Lang\"=hex(1):72,75", "string", "Lang", QStringLiteral("ru"),
                 kNoError},
        ReadCase{"TextOfSizeZero", "\"Lang\"=hex(1):", "string", "Lang", QString(), kNoError},
        ReadCase{"BinaryOfSizeZero", "\"Lang\"=hex:", "string", "Lang", QString(), kNoError},
        ReadCase{"ExpandableText", "\"Lang\"=hex(2):65,6e,00", "string", "Lang",
                 QStringLiteral("en"), kNoError},
        ReadCase{"TextStoredAsInteger", "\"Lang\"=dword:00000001", "string", "Lang", QString(),
                 "Invalid data type for 'Lang'"},
        ReadCase{"TextStoredAsBinary", "\"Lang\"=hex:72,75,00", "string", "Lang", QString(),
                 "Invalid data type for 'Lang'"},
        ReadCase{"TextStoredAsMultiText", "\"Lang\"=hex(7):72,75,00,00", "string", "Lang",
                 QString(), "Invalid data type for 'Lang'"},
        ReadCase{"Integer", "\"PosX\"=dword:00000140", "integer", "PosX", qint32(320), kNoError},
        ReadCase{"NegativeInteger", "\"PosX\"=dword:fffffff6", "integer", "posx", qint32(-10),
                 kNoError},
        ReadCase{"ShortInteger", "\"PosX\"=hex(4):2a", "integer", "PosX", qint32(42), kNoError},
        ReadCase{"IntegerOfNoBytes", "\"PosX\"=hex(4):", "integer", "PosX", qint32(0),
                 "Failed to get data for 'PosX'"},
        ReadCase{"BoolOfNoBytes", "\"Lock\"=hex(4):", "bool", "Lock", false,
                 "Failed to get data for 'Lock'"},
        ReadCase{"IntegerMissing", "", "integer", "PosY", qint32(0),
                 "Failed to get data for 'PosY'"},
        ReadCase{"IntegerOfShortText", "\"Lang\"=\"ru\"", "integer", "Lang", qint32(0),
                 "Invalid data type for 'Lang'"},
        ReadCase{"IntegerOfLongText", "\"Lang\"=\"russian\"", "integer", "Lang", qint32(0),
                 "Failed to get data for 'Lang'"},
        ReadCase{"IntegerOfFourBytesBinary", "\"PosX\"=hex:01,00,00,00", "integer", "PosX",
                 qint32(0), "Invalid data type for 'PosX'"},
        ReadCase{"IntegerTooLarge", "\"PosX\"=hex(4):01,00,00,00,00", "integer", "PosX", qint32(0),
                 "Failed to get data for 'PosX'"},
        ReadCase{"BoolTrue", "\"Lock\"=dword:00000001", "bool", "Lock", true, kNoError},
        ReadCase{"BoolAnyNonZero", "\"Lock\"=dword:80000000", "bool", "Lock", true, kNoError},
        ReadCase{"BoolFalse", "\"Lock\"=dword:00000000", "bool", "Lock", false, kNoError},
        ReadCase{"BoolMissing", "", "bool", "Buttons", false, "Failed to get data for 'Buttons'"},
        ReadCase{"BoolOfText", "\"Lock\"=\"1\"", "bool", "Lock", false,
                 "Invalid data type for 'Lock'"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- writes

struct WriteCase {
    const char* label;
    std::function<void(Registry&)> write;
    // Without the line end, which the test adds before comparing the whole file.
    const char* line; // what the key then holds
};

class StoreWrite : public StoreTest, public ::testing::WithParamInterface<WriteCase> {};

// The old value is six bytes of binary, a type and size that none of the writes produce. The new
// line must take its place ahead of "Next", not be added at the end, and the type must change with
// it.
TEST_P(StoreWrite, ReplacesAValueOfAnyTypeWithOneLine) {
    writeHive(kProgramHeader + "\"V\"=hex:01,02,03,04,05,06\r\n\"Next\"=\"n\"\r\n");
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, false));
    GetParam().write(r);
    // Comparing the whole file also catches a second line for the same name or a change to the
    // neighbouring value.
    EXPECT_EQ(hiveBytes(), kProgramHeader + GetParam().line + "\r\n\"Next\"=\"n\"\r\n");
}

// The first row writes to "v" yet expects "V": the stored spelling of the name wins. Backslashes
// and quotes in text are escaped with a backslash, and Cyrillic goes out as UTF-8. Integers become
// eight hex digits in two's complement, so 1024 is 00000400 and -2 is fffffffe. A bool is stored
// as the dword 1 or 0.
INSTANTIATE_TEST_SUITE_P(
    Values, StoreWrite,
    ::testing::Values(
        WriteCase{"Text", [](Registry& r) { r.writeString(QStringLiteral("v"), "C:\\a \"b\""); },
                  "\"V\"=\"C:\\\\a \\\"b\\\"\""},
        WriteCase{"EmptyText", [](Registry& r) { r.writeString(QStringLiteral("V"), ""); },
                  "\"V\"=\"\""},
        WriteCase{"CyrillicText",
                  [](Registry& r) { r.writeString(QStringLiteral("V"), QStringLiteral("ру")); },
                  "\"V\"=\"\xd1\x80\xd1\x83\""},
        WriteCase{"Integer", [](Registry& r) { r.writeInteger(QStringLiteral("V"), 1024); },
                  "\"V\"=dword:00000400"},
        WriteCase{"NegativeInteger", [](Registry& r) { r.writeInteger(QStringLiteral("V"), -2); },
                  "\"V\"=dword:fffffffe"},
        WriteCase{"True", [](Registry& r) { r.writeBool(QStringLiteral("V"), true); },
                  "\"V\"=dword:00000001"},
        WriteCase{"False", [](Registry& r) { r.writeBool(QStringLiteral("V"), false); },
                  "\"V\"=dword:00000000"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(StoreTest, WrittenValuesReadBack) {
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, true));
    r.writeInteger(QStringLiteral("PosX"), -1280);
    r.writeString(QStringLiteral("FilePath"), QStringLiteral("/home/я/pass list.txt"));
    r.writeBool(QStringLiteral("Buttons"), true);
    // Reading through a second handle shows that the values went to the store and are not just
    // remembered by the handle that wrote them.
    Registry other;
    ASSERT_TRUE(other.openKey(kProgramKey, false));
    EXPECT_EQ(other.readInteger(QStringLiteral("PosX")), -1280);
    EXPECT_EQ(other.readString(QStringLiteral("FilePath")),
              QStringLiteral("/home/я/pass list.txt"));
    EXPECT_TRUE(other.readBool(QStringLiteral("Buttons")));
    EXPECT_TRUE(other.valueExists(QStringLiteral("buttons")));
    EXPECT_TRUE(other.deleteValue(QStringLiteral("Buttons")));
    // The value was deleted through the other handle, and this one must notice without reopening
    // the key.
    EXPECT_FALSE(r.valueExists(QStringLiteral("Buttons")));
}

// A name on this disk that is not UTF-8 keeps its bytes while the file is there.
TEST_F(StoreTest, AFileNameThatIsNoTextInTheCodePageSurvivesAReadAndAWrite) {
    // The bytes e0 ff cannot occur together in UTF-8, so a plain conversion to QString and back
    // would lose them. The path is built from native bytes for the same reason.
    const QByteArray name = kv::platform::nativePath(dir_.path()) + "/\xe0\xff.txt";
    // The file has to exist before the value is read, since that is what makes the name keep its
    // bytes instead of being decoded in the legacy page.
    kvtest::writeRaw(name, "a=1\r\n");
    writeHive(kProgramHeader + "\"FilePath\"=\"" + name + "\"\r\n");
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, false));
    r.writeString(QStringLiteral("FilePath"), r.readString(QStringLiteral("FilePath")));
    EXPECT_EQ(hiveBytes(), kProgramHeader + "\"FilePath\"=\"" + name + "\"\r\n");
}

// The Windows registry editor writes REGEDIT4 in the ANSI page.
TEST_F(StoreTest, OtherTextThatIsNotUtf8IsReadInTheLegacyPage) {
    // No file exists under this path, so its bytes are decoded as text. The choice is made for
    // each value: the first two are not valid UTF-8 and are read as Windows-1251, while the third
    // is valid UTF-8 and must stay so within the same hive.
    writeHive(kProgramHeader + "\"FilePath\"=\"/home/\xe8\xe2\xe0\xed/pass.txt\"\r\n"
                               "\"Name\"=\"\xcf\xee\xf7\xf2\xe0\"\r\n"
                               "\"Utf8\"=\"\xd0\x95\xd0\x81\"\r\n");
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, false));
    EXPECT_EQ(r.readString(QStringLiteral("FilePath")), u"/home/иван/pass.txt"_qs);
    EXPECT_EQ(kv::settings::readAutoLoadPath(), u"/home/иван/pass.txt"_qs);
    EXPECT_EQ(r.readString(QStringLiteral("Name")), u"Почта"_qs);
    EXPECT_EQ(r.readString(QStringLiteral("Utf8")), u"ЕЁ"_qs);
    // The CodePage value in the program key selects the legacy page, and it takes effect on the
    // next read through the same handle. The stored bytes of "Name" do not change, so cf ee f7 f2
    // e0 now comes out as different letters.
    r.writeString(QStringLiteral("CodePage"), QStringLiteral("koi8-r"));
    EXPECT_EQ(r.readString(QStringLiteral("Name")), u"оНВРЮ"_qs);
}

// ---- the program's sequences

TEST_F(StoreTest, FirstRunWritesTheFirstRunValues) {
    Registry r;
    firstRun(r);
    // The order of the lines and the spelling "Filepath" are part of what is checked, because the
    // comparison is byte for byte.
    EXPECT_EQ(hiveBytes(), kProgramHeader + "\"Filepath\"=\"\"\r\n"
                                            "\"fsStayOnTop\"=dword:00000001\r\n"
                                            "\"Position\"=dword:00000000\r\n"
                                            "\"Buttons\"=dword:00000000\r\n"
                                            "\"Lock\"=dword:00000000\r\n"
                                            "\"Lang\"=\"ru\"\r\n");
    Registry next;
    ASSERT_TRUE(next.openKey(kProgramKey, false));
    EXPECT_TRUE(next.readBool(QStringLiteral("fsStayOnTop")));
    EXPECT_EQ(next.readString(QStringLiteral("Lang")), QStringLiteral("ru"));
    // No window position is stored at first run, so an integer read of PosX would throw until
    // something has written it.
    EXPECT_FALSE(next.valueExists(QStringLiteral("PosX")));
}

TEST_F(StoreTest, FilePathAfterFirstRunReplacesFilepath) {
    Registry first;
    firstRun(first);
    Registry r;
    // Asking to create a key that is already there simply opens it and keeps its values.
    ASSERT_TRUE(r.openKey(kProgramKey, true));
    r.writeString(QStringLiteral("FilePath"), QStringLiteral("/home/me/pass.txt"));
    // The bytes are put into lower case first so that both spellings are counted; a second line
    // differing only in case would make this 2.
    EXPECT_EQ(hiveBytes().toLower().count("\"filepath\""), 1);
    EXPECT_EQ(r.readString(QStringLiteral("Filepath")), QStringLiteral("/home/me/pass.txt"));
}

TEST_F(StoreTest, ASecondRunFindsTheKeyAndWritesNothing) {
    Registry first;
    firstRun(first);
    // Kept as raw bytes, so that even rewriting the same values in another order or form would
    // show up below.
    const QByteArray before = hiveBytes();
    Registry r;
    firstRun(r);
    EXPECT_EQ(hiveBytes(), before);
}

TEST_F(StoreTest, ButtonsDeletedByHandFailsTheRead) {
    Registry first;
    firstRun(first);
    QByteArray bytes = hiveBytes();
    // The pattern must match the written line exactly, line end included. Otherwise replace would
    // change nothing and the read below would succeed.
    bytes.replace("\"Buttons\"=dword:00000000\r\n", "");
    writeHive(bytes);
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, false));
    EXPECT_TRUE(r.readBool(QStringLiteral("fsStayOnTop")));
    // The key itself still exists, so the first-run values would not be written again to fill the
    // gap; the missing bool stays an error.
    EXPECT_EQ(errorOf([&] { r.readBool(QStringLiteral("Buttons")); }),
              QStringLiteral("Failed to get data for 'Buttons'"));
}

TEST_F(StoreTest, PositionWithoutAnyCloseFailsOnPosY) {
    Registry first;
    firstRun(first);
    // The handle that did the first run is still on the program key afterwards, so these writes
    // need no further openKey.
    first.writeBool(QStringLiteral("Position"), true);
    first.writeInteger(QStringLiteral("PosX"), 10);
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, false));
    ASSERT_TRUE(r.readBool(QStringLiteral("Position")));
    EXPECT_EQ(r.readInteger(QStringLiteral("PosX")), 10);
    // With Position set, both edges are wanted, but only PosX was stored. The error names the
    // value that is missing, not the one read before it.
    EXPECT_EQ(errorOf([&] { r.readInteger(QStringLiteral("PosY")); }),
              QStringLiteral("Failed to get data for 'PosY'"));
}

TEST_F(StoreTest, LangStoredAsIntegerIsAnInvalidType) {
    Registry first;
    firstRun(first);
    first.writeInteger(QStringLiteral("Lang"), 1);
    // Writing an integer over the text changes the type of the one line and adds no second "Lang".
    EXPECT_EQ(hiveBytes().count("Lang"), 1);
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, false));
    EXPECT_EQ(errorOf([&] { r.readString(QStringLiteral("Lang")); }),
              QStringLiteral("Invalid data type for 'Lang'"));
    // A wrong type blocks reading but not writing: storing text again replaces the integer and
    // makes the value readable.
    r.writeString(QStringLiteral("Lang"), QStringLiteral("en"));
    EXPECT_EQ(r.readString(QStringLiteral("Lang")), QStringLiteral("en"));
}

TEST_F(StoreTest, AHandleThatCouldNotOpenReadsEmptyTextAndFailsTheRest) {
    Registry r;
    ASSERT_FALSE(r.openKey(kProgramKey, false));
    // A caller that goes on after a failed open gets an empty path here without an error; the
    // first sign of trouble is the bool read that follows.
    EXPECT_EQ(r.readString(QStringLiteral("FilePath")), QString());
    EXPECT_EQ(errorOf([&] { r.readBool(QStringLiteral("fsStayOnTop")); }),
              QStringLiteral("Failed to get data for 'fsStayOnTop'"));
    EXPECT_EQ(errorOf([&] { r.writeString(QStringLiteral("FilePath"), QString()); }),
              QStringLiteral("Failed to set data for 'FilePath'"));
}

TEST_F(StoreTest, WithoutTheRightToWriteTheFirstRunFailsToCreateTheKey) {
    makeUnwritable();
    Registry r;
    EXPECT_EQ(errorOf([&] { firstRun(r); }),
              QStringLiteral("Failed to create key Software\\Korvalind"));
    // The message repeats the path as the caller gave it, leading backslash included, although the
    // store treats both spellings as the same key.
    EXPECT_EQ(errorOf([&] { r.createKey(QStringLiteral("\\Software\\X")); }),
              QStringLiteral("Failed to create key \\Software\\X"));
    // The same failure is reported in two ways: createKey throws, while openKey with creating
    // returns false and leaves the handle without a key.
    EXPECT_FALSE(r.openKey(kProgramKey, true));
    EXPECT_FALSE(r.hasCurrentKey());
}

TEST_F(StoreTest, AWriteTheHiveRefusesFailsToSetData) {
    writeHive(kProgramHeader + "\"Lang\"=\"ru\"\r\n");
    Registry r;
    ASSERT_TRUE(r.openKey(kProgramKey, true));
    // The key vanishes under the open handle (another program, a hand edit).
    writeHive("REGEDIT4\r\n");
    // The write does not bring the vanished key back, even though the handle was opened with
    // creating allowed. It fails, and the hive stays as the other program left it.
    EXPECT_EQ(errorOf([&] { r.writeString(QStringLiteral("Lang"), QStringLiteral("en")); }),
              QStringLiteral("Failed to set data for 'Lang'"));
    // Text reads stay quiet here as well: a key that has gone gives empty text, just like a
    // missing value.
    EXPECT_EQ(r.readString(QStringLiteral("Lang")), QString());
    EXPECT_EQ(hiveBytes(), "REGEDIT4\r\n");
}

TEST_F(StoreTest, HandlesSeeEachOthersWritesAtOnce) {
    Registry a, b;
    ASSERT_TRUE(a.openKey(kProgramKey, true));
    ASSERT_TRUE(b.openKey(kProgramKey, false));
    a.writeBool(QStringLiteral("Lock"), true);
    // The second handle was opened before this write, so it must look at the store on each read
    // and not at values taken when it was opened.
    EXPECT_TRUE(b.readBool(QStringLiteral("Lock")));
    b.writeBool(QStringLiteral("lock"), false);
    EXPECT_FALSE(a.readBool(QStringLiteral("LOCK")));
    // This change goes past both handles straight into the file, and the open handle must still
    // see it.
    writeHive(kProgramHeader + "\"Lock\"=dword:00000001\r\n");
    EXPECT_TRUE(a.readBool(QStringLiteral("Lock")));
}

} // namespace
