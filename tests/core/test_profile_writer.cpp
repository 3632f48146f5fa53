#include "core/ProfileWriter.h"

#include "TestFiles.h"
#include "TestMachine.h"
#include "platform/Backups.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv::platform;
using kv::writePrivateProfileString;
using kvtest::entriesOf;
using kvtest::errorOf;
using kvtest::fileMode;
using kvtest::readBytes;
using kvtest::writeBytes;

namespace {

// The file's bytes once the writer has put one record into a file of these
// bytes, in a folder of its own.
QByteArray afterWrite(const QByteArray& before, const QByteArray& section, const QByteArray& key,
                      const QByteArray& value) {
    const kvtest::TempDir dir;
    const QString file = dir.write("cred.txt", before);
    writePrivateProfileString(QString::fromUtf8(section), QString::fromUtf8(key),
                              QString::fromUtf8(value), file);
    return readBytes(file);
}

// One edit: before and after are whole files, compared byte for byte, and what is printed on
// failure. The row with a NUL gives its lengths, 14 and 22, because a QByteArray made from a bare
// literal ends at the first NUL.
struct EditCase {
    const char* what;
    QByteArray before;
    QByteArray section, key, value;
    QByteArray after;
};

const EditCase kEdits[] = {
    {"empty file gets the section and the record", "", "mail", "bob", "pw", "[mail]\r\nbob=pw\r\n"},
    {"key replaced in place", "[mail]\r\nbob=old\r\nann=a\r\n", "mail", "bob", "new",
     "[mail]\r\nbob=new\r\nann=a\r\n"},
    {"key found in any letter case keeps its stored spelling", "[Mail]\r\nBOB=old\r\n", "mAIL",
     "bob", "new", "[Mail]\r\nBOB=new\r\n"},
    {"a login written in capitals keeps the stored one", "[mail]\r\nAlice=old\r\n", "mail", "ALICE",
     "new", "[mail]\r\nAlice=new\r\n"},
    {"text after the bracket: still the section", "[A] ;x\r\nbob=1\r\n", "a", "bob", "2",
     "[A] ;x\r\nbob=2\r\n"},
    {"text glued to the bracket: still the section", "[A]x\r\n", "A", "bob", "2",
     "[A]x\r\nbob=2\r\n"},
    {"the name runs to the last bracket: \"[A]b]\" is no section A", "[A]b]\r\nbob=1\r\n", "A",
     "bob", "2", "[A]b]\r\nbob=1\r\n[A]\r\nbob=2\r\n"},
    {"a section line after text ends the section before it", "[A]\r\nann=1\r\n[B] x\r\n", "A",
     "bob", "2", "[A]\r\nann=1\r\nbob=2\r\n[B] x\r\n"},
    {"a byte-order mark before the first section", "\xEF\xBB\xBF[mail]\r\nbob=1\r\n", "mail", "bob",
     "2", "\xEF\xBB\xBF[mail]\r\nbob=2\r\n"},
    {"a byte-order mark, new key in the first section", "\xEF\xBB\xBF[mail]\r\n", "mail", "ann",
     "1", "\xEF\xBB\xBF[mail]\r\nann=1\r\n"},
    {"a bracket alone is no section", "[\r\n", "mail", "bob", "1", "[\r\n[mail]\r\nbob=1\r\n"},
    {"new key goes after the section's last line", "[mail]\r\nann=a\r\n[bank]\r\nx=1\r\n", "mail",
     "bob", "pw", "[mail]\r\nann=a\r\nbob=pw\r\n[bank]\r\nx=1\r\n"},
    {"blank lines between sections stay below the new key", "[mail]\r\nann=a\r\n\r\n\r\n[bank]\r\n",
     "mail", "bob", "pw", "[mail]\r\nann=a\r\nbob=pw\r\n\r\n\r\n[bank]\r\n"},
    {"empty section gets the key after its header", "[mail]\r\n\r\n[bank]\r\n", "mail", "bob", "pw",
     "[mail]\r\nbob=pw\r\n\r\n[bank]\r\n"},
    {"missing section added at the end", "[mail]\r\nann=a\r\n", "bank", "bob", "pw",
     "[mail]\r\nann=a\r\n[bank]\r\nbob=pw\r\n"},
    {"missing section after a last line without line end", "[mail]\r\nann=a", "bank", "bob", "pw",
     "[mail]\r\nann=a\r\n[bank]\r\nbob=pw\r\n"},
    {"new key after a last line without line end", "[mail]\r\nann=a", "mail", "bob", "pw",
     "[mail]\r\nann=a\r\nbob=pw\r\n"},
    {"same key in another section is another record", "[bank]\r\nbob=1\r\n[mail]\r\n", "mail",
     "bob", "2", "[bank]\r\nbob=1\r\n[mail]\r\nbob=2\r\n"},
    {"key before the first section is not in any section", "bob=loose\r\n[mail]\r\n", "mail", "bob",
     "pw", "bob=loose\r\n[mail]\r\nbob=pw\r\n"},
    {"hand-written blanks around the name are kept", "[mail]\r\n Login = x\r\n", "mail", "login",
     "y", "[mail]\r\n Login =y\r\n"},
    {"blanks around the brackets and the section name", "  [ mail ]  \r\nbob=1\r\n", "mail", "bob",
     "2", "  [ mail ]  \r\nbob=2\r\n"},
    {"LF-only file keeps its LF lines", "[mail]\nann=a\nbob=old\nzed=z\n", "mail", "bob", "new",
     "[mail]\nann=a\nbob=new\r\nzed=z\n"},
    {"LF-only file, new key", "[mail]\nann=a\n\n[bank]\n", "mail", "bob", "pw",
     "[mail]\nann=a\nbob=pw\r\n\n[bank]\n"},
    {"free text before the first section kept", "my passwords\r\n\r\n[mail]\r\n", "mail", "bob",
     "pw", "my passwords\r\n\r\n[mail]\r\nbob=pw\r\n"},
    {"password with equals signs", "[mail]\r\nbob=a=b\r\n", "mail", "bob", "c=d=e",
     "[mail]\r\nbob=c=d=e\r\n"},
    {"empty password", "[mail]\r\nbob=x\r\n", "mail", "bob", "", "[mail]\r\nbob=\r\n"},
    {"blanks in the fields are written as given", "", " mail ", " bob ", " pw ",
     "[ mail ]\r\n bob = pw \r\n"},
    {"a field with blanks finds its own line again", "[ mail ]\r\n bob = pw \r\n", " mail ",
     " bob ", "new", "[ mail ]\r\n bob =new\r\n"},
    {"first of two equal sections is used", "[mail]\r\nann=1\r\n[MAIL]\r\nbob=2\r\n", "mail", "bob",
     "3", "[mail]\r\nann=1\r\nbob=3\r\n[MAIL]\r\nbob=2\r\n"},
    {"first of two equal keys is replaced", "[mail]\r\nbob=1\r\nBob=2\r\n", "mail", "bob", "3",
     "[mail]\r\nbob=3\r\nBob=2\r\n"},
    {"line without equals sign is not a key", "[mail]\r\nbob\r\n", "mail", "bob", "pw",
     "[mail]\r\nbob\r\nbob=pw\r\n"},
    {"section name is matched whole", "[mailbox]\r\nbob=1\r\n", "mail", "bob", "2",
     "[mailbox]\r\nbob=1\r\n[mail]\r\nbob=2\r\n"},
    {"a line of blanks is not the section's last line", "[mail]\r\nann=a\r\n   \r\n[x]\r\n", "mail",
     "bob", "pw", "[mail]\r\nann=a\r\nbob=pw\r\n   \r\n[x]\r\n"},
    {"free text inside the section counts as its line", "[mail]\r\nnote\r\n\r\n", "mail", "bob",
     "pw", "[mail]\r\nnote\r\nbob=pw\r\n\r\n"},
    {"section header as the last line without line end", "[mail]", "mail", "bob", "pw",
     "[mail]\r\nbob=pw\r\n"},
    {"new key after a last line ended by a lone CR", "[mail]\r\nann=a\r", "mail", "bob", "pw",
     "[mail]\r\nann=a\rbob=pw\r\n"},
    {"lone CR ends a line as the loaders read it", "[mail]\rbob=1\r[x]\r", "mail", "bob", "2",
     "[mail]\rbob=2\r\n[x]\r"},
    {"undecodable bytes elsewhere stay", "x\xff\xfe\r\n[mail]\r\nann=\x80\r\n", "mail", "bob", "pw",
     "x\xff\xfe\r\n[mail]\r\nann=\x80\r\nbob=pw\r\n"},
    {"non-ASCII names matched without case",
     "[\xd0\x9f\xd0\x9e\xd0\xa7\xd0\xa2\xd0\x90]\r\n"
     "\xd0\x98\xd0\x92\xd0\x90\xd0\x9d=1\r\n",
     "\xd0\xbf\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0", "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd", "2",
     "[\xd0\x9f\xd0\x9e\xd0\xa7\xd0\xa2\xd0\x90]\r\n\xd0\x98\xd0\x92\xd0\x90\xd0\x9d=2\r\n"},
    {"NUL bytes in the file are kept", QByteArray("[mail]\r\nx=\0y\r\n", 14), "mail", "bob", "pw",
     QByteArray("[mail]\r\nx=\0y\r\nbob=pw\r\n", 22)},
};

TEST(ProfileEdit, Table) {
    for (const EditCase& c : kEdits)
        EXPECT_EQ(afterWrite(c.before, c.section, c.key, c.value), c.after) << c.what;
}

TEST(ProfileEdit, LargeFileChangesOnlyTheOneLine) {
    QByteArray file;
    for (int i = 0; i < 20000; ++i)
        file +=
            "[s" + QByteArray::number(i % 100) + "]\r\nlogin" + QByteArray::number(i) + "=pw\r\n";
    const QByteArray after = afterWrite(file, "s7", "LOGIN7", "changed");
    QByteArray expected = file;
    expected.replace("login7=pw\r\n", "login7=changed\r\n"); // "login7=" occurs once
    EXPECT_EQ(after, expected);
}

class ProfileWriterTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a path in a
    // folder that was not made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The write limit outlasts the test that sets it. Lifting it here, even after a failed test,
    // keeps later tests from failing in their own writes.
    void TearDown() override { kvtest::failWritesAfter(-1); }
    QString path(const QString& name) const { return dir.file(name); }
    kvtest::TempDir dir;
};

TEST_F(ProfileWriterTest, MissingFileIsCreatedForItsOwnerOnly) {
    writePrivateProfileString("mail", "bob", "pw", path("cred.txt"));
    EXPECT_EQ(readBytes(path("cred.txt")), "[mail]\r\nbob=pw\r\n");
    // The file holds passwords, so a new one must not be readable by group or others. An existing
    // file keeps its mode instead, as the next test shows.
    EXPECT_EQ(fileMode(path("cred.txt")), 0600u);
}

TEST_F(ProfileWriterTest, ExistingFileKeepsItsModeAndOtherBytes) {
    writeBytes(path("cred.txt"), "top\n[mail]\nbob=old\n\n", 0640);
    writePrivateProfileString("MAIL", "Bob", "new", path("cred.txt"));
    writePrivateProfileString("mail", "ann", "a", path("cred.txt"));
    // The first write turns "bob=old\n" into "bob=new\r\n" and keeps the stored spelling of the
    // name. The second finds no ann and adds it below bob, above the blank line that closes the
    // section.
    EXPECT_EQ(readBytes(path("cred.txt")), "top\n[mail]\nbob=new\r\nann=a\r\n\n");
    EXPECT_EQ(fileMode(path("cred.txt")), 0640u);
    // Neither a temporary file nor a copy may remain beside the credentials.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"cred.txt"});
}

TEST_F(ProfileWriterTest, TextIsWrittenInTheCodePage) {
    writePrivateProfileString(u"Почта"_qs, u"иван"_qs, u"пароль"_qs, path("cred.txt"));
    // Differs from the first write in letter case and password alone, so it must find the same
    // record: one line remains, with the names as first spelled.
    writePrivateProfileString(u"ПОЧТА"_qs, u"ИВАН"_qs, u"новый"_qs, path("cred.txt"));
    EXPECT_EQ(QString::fromUtf8(readBytes(path("cred.txt"))), u"[Почта]\r\nиван=новый\r\n"_qs);
}

TEST_F(ProfileWriterTest, FieldsThatWouldBreakTheFileAreRefused) {
    // Appended to the fields below because a zero character inside a plain literal would end the
    // string there.
    const QString nul(QChar(0));
    // Each refused character would change how the file reads back. A login "b=ob" with password
    // "pw" would give "b=ob=pw", which reads as login "b" with password "ob=pw", and a line break
    // would start a line of its own. The password may hold "=", since the first one on the line
    // ends the name.
    const struct {
        QString section, key, value;
        const char* text;
    } cases[] = {
        {"", "bob", "pw", "The section name is empty"},
        {"  ", "bob", "pw", "The section name is empty"}, // names match with blanks trimmed
        {"a\rb", "bob", "pw",
         "The section name must not hold a line break, a zero character "
         "or \"]\""},
        {"a\nb", "bob", "pw",
         "The section name must not hold a line break, a zero character "
         "or \"]\""},
        {"a" + nul, "bob", "pw",
         "The section name must not hold a line break, a zero "
         "character or \"]\""},
        {"a]b", "bob", "pw",
         "The section name must not hold a line break, a zero character "
         "or \"]\""},
        {"mail", "", "pw", "The login is empty"},
        {"mail", " ", "pw", "The login is empty"}, // would replace a line "=..."
        {"mail", "\t ", "pw", "The login is empty"},
        {"mail", "b\nob", "pw",
         "The login must not hold a line break, a zero character or "
         "\"=\""},
        {"mail", "b\rob", "pw",
         "The login must not hold a line break, a zero character or "
         "\"=\""},
        {"mail", "b" + nul, "pw",
         "The login must not hold a line break, a zero character or "
         "\"=\""},
        {"mail", "b=ob", "pw",
         "The login must not hold a line break, a zero character or "
         "\"=\""},
        {"mail", "bob", "p\r\nw", "The password must not hold a line break or a zero character"},
        {"mail", "bob", "p" + nul,
         "The password must not hold a line break or a zero "
         "character"},
    };
    writeBytes(path("cred.txt"), "[mail]\r\nbob=old\r\n");
    for (const auto& c : cases) {
        // Each case runs against a file that exists and one that does not, to show that a refusal
        // neither alters the first nor creates the second.
        for (const QString& file : {path("cred.txt"), path("new.txt")}) {
            EXPECT_EQ(errorOf([&] { writePrivateProfileString(c.section, c.key, c.value, file); }),
                      c.text)
                << c.section.toStdString() << "|" << c.key.toStdString();
        }
    }
    EXPECT_EQ(readBytes(path("cred.txt")), "[mail]\r\nbob=old\r\n");
    EXPECT_FALSE(QFile::exists(path("new.txt")));
}

TEST_F(ProfileWriterTest, BlanksAndBracketsElsewhereAreAccepted) {
    // Only "]" is barred from a section name, so "[x" is written as "[[x]". Blanks around a login
    // are kept as long as something else is in it, and a password may hold a bracket.
    writePrivateProfileString("[x", " b ", " p ] ", path("cred.txt"));
    EXPECT_EQ(readBytes(path("cred.txt")), "[[x]\r\n b = p ] \r\n");
}

TEST_F(ProfileWriterTest, UnwritablePlacesSayUnableToWrite) {
    QDir(dir.path()).mkdir("folder");
    // A missing folder, a folder in the file's place and an empty path all give the same message;
    // with the empty path it ends right after "to ".
    for (const QString& file : {path("nowhere/cred.txt"), path("folder"), QString()})
        EXPECT_EQ(errorOf([&] { writePrivateProfileString("mail", "bob", "pw", file); }),
                  "Unable to write to " + file)
            << file.toStdString();
    // The missing folder is not created along the way.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"folder"});
}

// Files of several megabytes are read a piece at a time: wherever a line, a
// CR LF or the section falls, the file written is the one the edit gives.
TEST_F(ProfileWriterTest, LargeFilesAreWrittenAsTheEditGives) {
    const auto lines = [](int count, const QByteArray& end) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += "login" + QByteArray::number(i) + "=pw" + end;
        return out;
    };
    const QByteArray longLine = "long=" + QByteArray(3 << 20, 'x') + "\r\n";
    const QByteArray crLf = lines(300000, "\r\n"), lf = lines(300000, "\n");
    const struct {
        const char* what;
        QByteArray file;
        QByteArray section, key;
        QByteArray after;
    } cases[] = {
        {"CR LF lines, the key near the end", "[a]\r\n" + crLf + "[b]\r\nk=1\r\n", "B", "K",
         "[a]\r\n" + crLf + "[b]\r\nk=changed\r\n"},
        {"lines ended by a lone CR", "[a]\r" + lines(300000, "\r") + "[b]\rk=1\r", "b", "k",
         "[a]\r" + lines(300000, "\r") + "[b]\rk=changed\r\n"},
        {"LF lines, a new record at the end of the first section", "[a]\n" + lf + "\n[b]\nk=1\n",
         "a", "new", "[a]\n" + lf + "new=changed\r\n\n[b]\nk=1\n"},
        {"a line longer than a piece", "[a]\r\n" + longLine + "[b]\r\nk=1\r\n", "b", "k",
         "[a]\r\n" + longLine + "[b]\r\nk=changed\r\n"},
        {"a section missing, no line end at the end", "[a]\r\n" + crLf + "k=1", "c", "k",
         "[a]\r\n" + crLf + "k=1\r\n[c]\r\nk=changed\r\n"},
        {"a section line after blanks, after a long line", "[a]\n" + longLine + " \t[b] ;x\nk=1\n",
         "b", "k", "[a]\n" + longLine + " \t[b] ;x\nk=changed\r\n"},
    };
    for (const auto& c : cases) {
        writeBytes(path("cred.txt"), c.file);
        writePrivateProfileString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                  "changed", path("cred.txt"));
        EXPECT_TRUE(readBytes(path("cred.txt")) == c.after) << c.what;
    }
}

// The cut to the chosen length comes while the old bytes around the record are
// copied into the new file, as well as in the record itself.
TEST_F(ProfileWriterTest, FailedWriteOfALargeFileKeepsTheOldFile) {
    // The record stands at the very start, so almost all of the new file is old bytes copied after
    // it.
    QByteArray old = "[mail]\r\nbob=old\r\n";
    while (old.size() < (3 << 20))
        old += "login" + QByteArray::number(old.size()) + "=password\r\n";
    writeBytes(path("cred.txt"), old);
    // "[mail]\r\n" takes 8 bytes, so a cut at 9 falls inside the record, one at 100 soon after it,
    // and one at 2097152 deep in the copied rest.
    for (qint64 cut : {qint64(100), qint64(9), qint64(2) << 20}) {
        kvtest::failWritesAfter(cut);
        EXPECT_EQ(
            errorOf([&] { writePrivateProfileString("mail", "bob", "new", path("cred.txt")); }),
            "Unable to write to " + path("cred.txt"))
            << cut;
        EXPECT_EQ(readBytes(path("cred.txt")), old) << cut;
        // The unfinished new file must be removed as well, not just left unused.
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"cred.txt"}) << cut;
    }
}

// A plain user's file in a folder not theirs is written in place: only the
// bytes from the record on change, the old ones are kept in a copy first, and
// a write the disk stops leaves the old file.
TEST_F(ProfileWriterTest, LargeFilesWrittenInPlaceAreWrittenAsTheEditGives) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a plain user in a folder not theirs needs root to set up";
    constexpr uid_t kPlainUser = 54351;
    kvtest::TempDir data;
    ASSERT_EQ(::chown(QFile::encodeName(data.path()).constData(), kPlainUser, kPlainUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0); // root's folder
    QByteArray oldAscii = "[first]\r\nbob=old\r\n[mail]\r\n";
    for (int i = 0; oldAscii.size() < (3 << 20); ++i)
        oldAscii += "login" + QByteArray::number(i) + "=password\r\n";
    // A section pasted in UTF-8 before a file of the Windows program's: its
    // line goes into the page with the record, two stretches of one write.
    const QByteArray pasted = u"[Банк]\r\nok=1\r\n[\xd0\x9f"_qs.toUtf8() + "\xef\xf7]\r\n";
    const struct {
        const char* what;
        QString section, key;
        qint64 cut; // the disk is full after this many bytes of a write; -1: never
        QByteArray before;
    } cases[] = {
        {"a key near the start, the rest moved", "first", "bob", -1, ""},
        {"a record at the end", "mail", "ann", -1, ""},
        {"the disk full as the rest is written", "first", "bob", 1000, ""},
        {"a pasted header and a record after it", u"банк"_qs, "ann", -1, pasted},
    };
    const QString file = path("cred.txt"), root = data.path();
    for (const auto& c : cases) {
        const QByteArray old = c.before + oldAscii;
        // As the same write gives where the folder can be written.
        const QByteArray expected = afterWrite(old, c.section.toUtf8(), c.key.toUtf8(), "changed");
        writeBytes(file, old, 0600);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kPlainUser, kPlainUser), 0);
        struct stat before {};
        ::stat(QFile::encodeName(file).constData(), &before);
        const QString text = kvtest::asUser(kPlainUser, [&] {
            setMachineRoot(root);
            kvtest::failWritesAfter(c.cut);
            return errorOf([&] { writePrivateProfileString(c.section, c.key, "changed", file); });
        });
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"cred.txt"}) << c.what;
        struct stat after {};
        ::stat(QFile::encodeName(file).constData(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": not written in place";
        if (c.cut >= 0) {
            EXPECT_EQ(text, "Unable to write to " + file) << c.what;
            EXPECT_TRUE(readBytes(file) == old) << c.what;
            continue;
        }
        EXPECT_EQ(text, QString()) << c.what;
        EXPECT_TRUE(readBytes(file) == expected) << c.what;
        if (!c.before.isEmpty()) { // the header in the page, the rest as it was
            EXPECT_TRUE(readBytes(file).startsWith("[\xc1\xe0\xed\xea]\r\nok=1\r\nann=changed\r\n" +
                                                   c.before.sliced(c.before.indexOf("\n[") + 1)))
                << c.what;
        }
        setMachineRoot(root);
        const QStringList copies = copiesOf(file);
        setMachineRoot(QString());
        ASSERT_FALSE(copies.isEmpty()) << c.what;
        EXPECT_TRUE(readBytes(copies.last()) == old) << c.what;
    }
}

TEST_F(ProfileWriterTest, FailedWriteKeepsTheOldFile) {
    const QByteArray old = "[mail]\r\nbob=old\r\n";
    writeBytes(path("cred.txt"), old);
    // Four bytes end inside the "[mail]" header, before the record is reached.
    kvtest::failWritesAfter(4);
    EXPECT_EQ(errorOf([&] { writePrivateProfileString("mail", "bob", "new", path("cred.txt")); }),
              "Unable to write to " + path("cred.txt"));
    EXPECT_EQ(readBytes(path("cred.txt")), old);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"cred.txt"});
}

TEST(ProfileWriterOnTinyDisk, FullDiskKeepsTheOldFile) {
    kvtest::TinyTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Just over 10000 bytes: the old file must fit on the small disk while the new one finds no
    // room beside it. Here the system itself reports the full disk, with no limit set by the test.
    QByteArray old = "[mail]\r\n";
    while (old.size() < 10000)
        old += "login" + QByteArray::number(old.size()) + "=password\r\n";
    const QString file = disk.file("cred.txt");
    writeBytes(file, old);
    EXPECT_EQ(errorOf([&] { writePrivateProfileString("mail", "bob", "pw", file); }),
              "Unable to write to " + file);
    EXPECT_EQ(readBytes(file), old);
    EXPECT_EQ(entriesOf(disk.path()), QStringList{"cred.txt"});
}

TEST(ProfileWriterOnTinyDisk, ReadOnlyFolderSaysUnableToWrite) {
    kvtest::TinyTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString file = disk.file("cred.txt");
    writeBytes(file, "[mail]\r\n");
    // The file has to be written before the remount, as nothing can be created on the disk
    // afterwards.
    if (!disk.makeReadOnly())
        GTEST_SKIP() << "cannot remount read-only";
    // Replacing a record in an existing file and creating a new file must fail with the same
    // message.
    for (const QString& target : {file, disk.file("new.txt")})
        EXPECT_EQ(errorOf([&] { writePrivateProfileString("mail", "bob", "pw", target); }),
                  "Unable to write to " + target);
    EXPECT_EQ(readBytes(file), "[mail]\r\n");
}

} // namespace
