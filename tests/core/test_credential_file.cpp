#include "core/CredentialFile.h"

#include "ListReads.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using kvtest::errorOf;
using kvtest::writeBytes;

namespace {

struct SplitCase {
    const char* what;
    QByteArray bytes;
    QStringList lines;
};

// Every byte of a literal with zero bytes in it, its own end left out.
template <qsizetype N> QByteArray raw(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}

const SplitCase kWholeCases[] = {
    {"empty file", "", {}},
    {"one line without line end", "abc", {"abc"}},
    {"CR LF lines", "a\r\nb\r\n", {"a", "b"}},
    {"LF lines", "a\nb\n", {"a", "b"}},
    {"lone CR lines", "a\rb\r", {"a", "b"}},
    {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"last line without line end", "a\r\nb", {"a", "b"}},
    {"empty lines kept", "a\r\n\r\n\nb", {"a", "", "", "b"}},
    {"only a line end", "\r\n", {""}},
    {"two line ends", "\r\n\r\n", {"", ""}},
    {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
    {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
    {"text ends at NUL", raw("a\r\nb\0c\r\nd"), {"a", "b"}},
    {"NUL first", raw("\0abc"), {}},
    {"byte 26 is text",
     "a\x1a"
     "b\r\nc",
     {"a\x1a"
      "b",
      "c"}},
    {"blanks kept", "  \r\n a = b ", {"  ", " a = b "}},
};

TEST(SplitWholeText, Table) {
    for (const SplitCase& c : kWholeCases) {
        EXPECT_EQ(kv::splitWholeText(c.bytes), c.lines) << c.what;
        EXPECT_EQ(kvtest::linesOfBytes(c.bytes, kv::ListSplit::Whole), c.lines) << c.what;
    }
}

const SplitCase kNonEmptyCases[] = {
    {"empty file", "", {}},
    {"one line without line end", "abc", {"abc"}},
    {"CR LF lines", "a\r\nb\r\n", {"a", "b"}},
    {"LF lines", "a\nb\n", {"a", "b"}},
    {"lone CR is dropped, not a line end", "a\rb\r\nc", {"ab", "c"}},
    {"CR at the very end is dropped", "a\r", {"a"}},
    {"empty lines skipped", "a\r\n\r\n\n\nb\r\n", {"a", "b"}},
    {"a line of a CR alone counts as empty", "a\n\r\nb\n\r", {"a", "b"}},
    {"lines of blanks kept", " \r\n\t\r\n", {" ", "\t"}},
    {"reading stops at byte 26",
     "a\r\nb\x1a"
     "c\r\nd",
     {"a", "b"}},
    {"byte 26 first",
     "\x1a"
     "abc",
     {}},
    {"NUL is text", raw("a\0b\nc"), {QString("a") + QChar(0) + "b", "c"}},
};

TEST(SplitNonEmptyLines, Table) {
    for (const SplitCase& c : kNonEmptyCases) {
        EXPECT_EQ(kvtest::linesOfBytes(c.bytes, kv::ListSplit::NonEmptyLines), c.lines) << c.what;
        EXPECT_EQ(kvtest::nonEmptyLinesByRule(c.bytes), c.lines) << c.what;
    }
}

// The list's store: lines in order, taken out one at a time from anywhere.
TEST(LineStore, KeepsLinesAndTakesOneOut) {
    kv::LineStore store(QStringList{"a=1", "", "Почта=x", "="});
    ASSERT_EQ(store.size(), 4);
    EXPECT_EQ(store.at(2), u"Почта=x");
    EXPECT_TRUE(store.at(1).isEmpty());
    store.removeAt(1);
    EXPECT_EQ(store.toStringList(), (QStringList{"a=1", "Почта=x", "="}));
    store.removeAt(0);
    // The rows have moved up: with "a=1" gone, row 1 is "=".
    store.removeAt(1);
    EXPECT_EQ(store.toStringList(), QStringList{"Почта=x"});
    store.removeAt(5); // no such line: nothing happens
    store.removeAt(0);
    EXPECT_TRUE(store.isEmpty());
    store.appendLatin1("b=2");
    EXPECT_EQ(store.toStringList(), QStringList{"b=2"});
}

// A file that is not UTF-8 is read in its legacy code page, and every byte of
// it comes back when the line is written in that page again.
TEST(SplitLines, UndecodableBytesComeBackUnchanged) {
    const QByteArray line("caf\xe9=p\xff\xfe\x80w\x98", 11);
    const auto codec = kv::platform::TextCodec::forBytes(line);
    for (const QStringList& lines :
         {kv::splitWholeText(line + "\r\n"),
          kvtest::linesOfBytes(line + "\r\n", kv::ListSplit::NonEmptyLines)}) {
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(codec.encode(lines[0]), line);
    }
}

TEST(SplitLines, Utf8TextIsDecoded) {
    const QStringList lines = kv::splitWholeText("[Почта]\r\nпочта=пароль");
    EXPECT_EQ(lines, (QStringList{u"[Почта]"_qs, u"почта=пароль"_qs}));
}

TEST(SplitLines, BinaryNoiseNeverBreaksTheSplit) {
    QByteArray noise;
    quint32 x = 12345;
    for (int i = 0; i < 100000; ++i) {
        x = x * 1103515245u + 12345u;
        noise.append(char(x >> 24));
    }
    const QByteArray upToNul =
        noise.first(noise.indexOf('\0') < 0 ? noise.size() : noise.indexOf('\0'));
    QByteArray joined;
    const auto codec = kv::platform::TextCodec::forBytes(noise);
    for (const QString& l : kv::splitWholeText(noise))
        joined += codec.encode(l) + '\n';
    QByteArray expected = upToNul;
    expected.replace("\r\n", "\n").replace('\r', '\n');
    if (!expected.isEmpty() && !expected.endsWith('\n'))
        expected += '\n';
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(kvtest::linesOfBytes(noise, kv::ListSplit::NonEmptyLines),
              kvtest::nonEmptyLinesByRule(noise));
}

TEST(SplitLines, MegabyteLineIsReadWhole) {
    const QByteArray longLine(1024 * 1024, 'x');
    const QByteArray bytes = "first\r\n" + longLine + "\r\nlast";
    for (const QStringList& lines : {kvtest::linesOfBytes(bytes, kv::ListSplit::Whole),
                                     kvtest::linesOfBytes(bytes, kv::ListSplit::NonEmptyLines)}) {
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[1].size(), longLine.size());
        EXPECT_EQ(lines[2], "last");
    }
}

class LoadTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.file(name); }
    kvtest::TempDir dir;
};

TEST_F(LoadTest, WholeLoadKeepsEmptyLinesAndReloadSkipsThem) {
    writeBytes(path("cred.txt"), "[mail]\r\nbob=secret\r\n\r\nann=a=b\r\n");
    EXPECT_EQ(kvtest::loadWhole(path("cred.txt")),
              (QStringList{"[mail]", "bob=secret", "", "ann=a=b"}));
    EXPECT_EQ(kvtest::loadNonEmptyLines(path("cred.txt")),
              (QStringList{"[mail]", "bob=secret", "ann=a=b"}));
}

TEST_F(LoadTest, WholeLoadFailureNamesThePath) {
    QDir(dir.path()).mkdir("folder");
    for (const QString& p : {path("missing.txt"), path("no/such.txt"), path("folder"), QString()}) {
        EXPECT_EQ(errorOf([&] { kvtest::loadWhole(p); }), "Cannot open file " + p)
            << p.toStdString();
        EXPECT_EQ(errorOf([&] { kv::ListFile(p, kv::ListSplit::Whole); }), "Cannot open file " + p)
            << p.toStdString();
    }
}

// The list's load and reload read the file a piece at a time: wherever a
// line, a CR LF, a zero byte, a byte 26 or a byte of another code page falls,
// the lines are those of the whole bytes.
TEST_F(LoadTest, FileReadInPiecesGivesTheLinesOfItsBytes) {
    const auto lines = [](int count, const QByteArray& line) {
        QByteArray out;
        out.reserve(qsizetype(count) * line.size());
        for (int i = 0; i < count; ++i)
            out += line;
        return out;
    };
    // 17-byte lines put a CR LF across the end of a megabyte.
    const QByteArray crLf = lines(200000, "login12=pass123\r\n");
    const QByteArray cyrillicUtf8 = "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd=1\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"CR LF lines", crLf},
        {"lone CR lines", lines(200000, "login12=pass123\r")},
        {"LF lines, no line end at the end", lines(200000, "login12=pass123\n") + "last"},
        {"a zero byte in a later piece", crLf + raw("cut\0here\r\nnot=shown\r\n") + crLf},
        {"a byte-order mark and a line longer than a piece",
         "\xef\xbb\xbf[a]\r\n" + QByteArray(3 << 20, 'w') + "\r\nb=1\r\n"},
        {"UTF-8 text", cyrillicUtf8 + crLf + cyrillicUtf8},
        // C5 A8 reads as UTF-8 in a UTF-8 file, and as windows-1251 in one that is not.
        {"a windows-1251 byte far behind UTF-8 text", "\xc5\xa8=1\r\n" + crLf + "\xc8\xe2=2\r\n"},
        {"a byte 26 in a later piece", crLf + "cut\x1ahere\r\nnot=shown\r\n" + crLf},
        {"stray CRs and blank lines", lines(100000, "a\rb=1\r\n\r\n\n\r\r\n")},
    };
    for (const auto& c : cases) {
        writeBytes(path("cred.txt"), c.bytes);
        kv::ListFile whole(path("cred.txt"), kv::ListSplit::Whole);
        EXPECT_EQ(whole.store().toStringList(), kv::splitWholeText(c.bytes)) << c.what;
        kv::ListFile byLine(path("cred.txt"), kv::ListSplit::NonEmptyLines);
        EXPECT_EQ(byLine.store().toStringList(), kvtest::nonEmptyLinesByRule(c.bytes)) << c.what;
    }
}

TEST_F(LoadTest, FileOverTheLimitIsRefusedBeforeItIsSplit) {
    writeBytes(path("cred.txt"), "[mail]\r\nbob=secret\r\n");
    kvtest::setLargestFile(8);
    const QString error = errorOf([&] { kv::ListFile(path("cred.txt"), kv::ListSplit::Whole); });
    // Put back before the check, so the limit of 8 does not reach later tests.
    kvtest::setLargestFile(0);
    EXPECT_EQ(error, kv::platform::FileTooLarge(path("cred.txt")).text());
}

TEST_F(LoadTest, ReloadFailureGivesTheRuntimeText) {
    QDir(dir.path()).mkdir("folder");
    EXPECT_EQ(errorOf([&] { kvtest::loadNonEmptyLines(path("missing.txt")); }), "File not found");
    EXPECT_EQ(errorOf([&] { kvtest::loadNonEmptyLines(path("no/such.txt")); }), "Invalid filename");
    EXPECT_EQ(errorOf([&] { kvtest::loadNonEmptyLines(path("folder")); }), "File access denied");
    EXPECT_EQ(errorOf([&] { kvtest::loadNonEmptyLines(QString()); }), "Invalid filename");
    const auto reload = [](const QString& p) { kv::ListFile(p, kv::ListSplit::NonEmptyLines); };
    EXPECT_EQ(errorOf([&] { reload(path("missing.txt")); }), "File not found");
    EXPECT_EQ(errorOf([&] { reload(path("no/such.txt")); }), "Invalid filename");
    EXPECT_EQ(errorOf([&] { reload(path("folder")); }), "File access denied");
    EXPECT_EQ(errorOf([&] { reload(QString()); }), "Invalid filename");
}

TEST_F(LoadTest, FiftyMegabyteFileLoads) {
    const QByteArray record = "login-000000=password-with-some-length-0000000000\r\n";
    QByteArray bytes;
    bytes.reserve(50 * 1024 * 1024 + record.size());
    while (bytes.size() < 50 * 1024 * 1024)
        bytes += record;
    bytes += "last=line";
    writeBytes(path("big.txt"), bytes);
    const qsizetype count = bytes.count('\n') + 1;
    const QStringList whole = kvtest::loadWhole(path("big.txt"));
    ASSERT_EQ(whole.size(), count);
    EXPECT_EQ(whole.back(), "last=line");
    EXPECT_EQ(kvtest::loadNonEmptyLines(path("big.txt")).size(), count);
}

// A line without "=" goes whole into pass, as "[mail]" does, and login stays empty. Blanks around
// the sign belong to the cells.
TEST(SplitRecord, FirstEqualsSignWins) {
    const struct {
        const char* line;
        const char* login;
        const char* pass;
    } cases[] = {
        {"bob=secret", "bob", "secret"},
        {"bob=a=b=c", "bob", "a=b=c"},
        {"=secret", "", "secret"},
        {"bob=", "bob", ""},
        {"=", "", ""},
        {"", "", ""},
        {"[mail]", "", "[mail]"},
        {" bob = x ", " bob ", " x "},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        const kv::RecordCells cells = kv::splitRecord(line);
        EXPECT_EQ(cells.login.toString(), c.login) << c.line;
        EXPECT_EQ(cells.pass.toString(), c.pass) << c.line;
    }
}

// With no slash the whole text is the name; with a slash at the end the name is empty.
TEST(FileNamePart, TextAfterTheLastSlash) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/ann/cred.txt", "cred.txt"},
        {"cred.txt", "cred.txt"},
        {"", ""},
        {"/home/ann/", ""},
        {"/cred", "cred"},
        {"a b/c d.txt", "c d.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::fileNamePart(QString::fromUtf8(c.path)), c.name) << c.path;
}

} // namespace
