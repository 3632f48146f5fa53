// The program's options as the main window takes them from the store: each
// value read once, with what a missing value gives, and the error of a value
// that cannot be read kept for the place that uses it.
#include "settings/Options.h"
#include "settings/Registry.h"

#include "MachineRootTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

using kv::settings::Options;
using kv::settings::Read;
using kvtest::errorOf;

namespace {

using OptionsTest = kvtest::MachineRootTest;

// What one value gives where it is used: its text, or the error it raises.
template <class T> QString use(const Read<T>& read) {
    QString got;
    const QString error = errorOf([&] {
        if constexpr (std::is_same_v<T, QString>)
            got = QLatin1Char('"') + read.get() + QLatin1Char('"');
        else
            got = QString::number(read.get());
    });
    return error.isEmpty() ? got : error;
}

TEST_F(OptionsTest, EachValueGivesItsValueOrItsOwnError) {
    const struct {
        const char* name;
        QByteArray hive; // empty: no settings file at all
        const char* keyFound;
        const char* filePath;
        const char* lang;
        const char* position;
        const char* posX;
        const char* buttons;
        const char* lock;
        const char* clearClipboard;
        bool namesNoFile;
    } cases[] = {
        {"noStore", "", "0", "\"\"", "\"\"", "Failed to get data for 'Position'",
         "Failed to get data for 'PosX'", "Failed to get data for 'Buttons'",
         "Failed to get data for 'Lock'", "0", true},
        {"firstRun",
         kvtest::kProgramHeader + "\"Filepath\"=\"\"\r\n\"fsStayOnTop\"=dword:00000001\r\n"
                                  "\"Position\"=dword:00000000\r\n\"Buttons\"=dword:00000000\r\n"
                                  "\"Lock\"=dword:00000000\r\n\"Lang\"=\"ru\"\r\n",
         "1", "\"\"", "\"ru\"", "0", "Failed to get data for 'PosX'", "0", "0", "0", true},
        {"everyValue",
         kvtest::kProgramHeader +
             "\"FilePath\"=\"/data/creds.txt\"\r\n\"Position\"=dword:00000001\r\n"
             "\"PosX\"=dword:ffffffec\r\n\"Buttons\"=dword:00000001\r\n"
             "\"Lock\"=dword:00000002\r\n\"Lang\"=\"en\"\r\n"
             "\"ClearClipboard\"=dword:00000001\r\n",
         "1", "\"/data/creds.txt\"", "\"en\"", "1", "-20", "1", "1", "1", false},
        // Edited in by hand: each wrong value says so by its name, the rest read.
        {"wrongTypes",
         kvtest::kProgramHeader +
             "\"FilePath\"=dword:00000001\r\n\"Position\"=\"yes\"\r\n"
             "\"PosX\"=dword:00000005\r\n\"Lock\"=\"on\"\r\n\"Lang\"=dword:00000001\r\n"
             "\"ClearClipboard\"=\"1\"\r\n\"Buttons\"=hex:01,00,00,00,00\r\n",
         "1", "Invalid data type for 'FilePath'", "Invalid data type for 'Lang'",
         "Invalid data type for 'Position'", "5", "Failed to get data for 'Buttons'",
         "Invalid data type for 'Lock'", "Invalid data type for 'ClearClipboard'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(kv::platform::hivePath());
        if (!c.hive.isEmpty())
            writeHive(c.hive);
        const Options o = Options::read();
        EXPECT_EQ(use(o.keyFound), c.keyFound);
        EXPECT_EQ(use(o.filePath), c.filePath);
        EXPECT_EQ(use(o.lang), c.lang);
        EXPECT_EQ(use(o.position), c.position);
        EXPECT_EQ(use(o.posX), c.posX);
        EXPECT_EQ(use(o.buttons), c.buttons);
        EXPECT_EQ(use(o.lock), c.lock);
        EXPECT_EQ(use(o.clearClipboard), c.clearClipboard);
        EXPECT_EQ(o.namesNoFile(), c.namesNoFile);
    }
}

// The values are taken when read: a later change of the store is not seen
// until they are read again.
TEST_F(OptionsTest, ReadOnceTheValuesStayAsTheyWere) {
    writeHive(kvtest::kProgramHeader + "\"Buttons\"=dword:00000001\r\n");
    const Options before = Options::read();
    kv::settings::writeOption(kv::settings::kButtons, false);
    EXPECT_TRUE(before.buttons.get());
    EXPECT_FALSE(Options::read().buttons.get());
}

// The protection mark is written only into a key that is there; the other
// writes create it.
TEST_F(OptionsTest, OnlyTheLockWriteLeavesAMissingKeyMissing) {
    EXPECT_EQ(errorOf([] { kv::settings::writeLockOption(true); }),
              "Failed to set data for 'Lock'");
    EXPECT_FALSE(Options::read().keyFound.get());
    kv::settings::writeEdges(-3, 7);
    const Options o = Options::read();
    EXPECT_EQ(use(o.posX), "-3");
    EXPECT_EQ(use(o.posY), "7");
    kv::settings::writeLockOption(true);
    EXPECT_TRUE(Options::read().lock.get());
}

} // namespace
