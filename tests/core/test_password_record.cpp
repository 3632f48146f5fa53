// The master password record: digest records written by the store, plain
// records compared as they are, and the check that reads the record afresh.
#include "base/Error.h"
#include "core/PasswordRecord.h"
#include "platform/MachineRoot.h"
#include "settings/Registry.h"

#include "MachineRootTest.h"
#include "TestFiles.h"

#include <QFile>

#include <functional>
#include <gtest/gtest.h>

using kv::isDigestRecord;
using kv::passwordMatches;
using kv::storePassword;
using kv::settings::kPasswordKey;
using kv::settings::Registry;
using kvtest::errorOf;

namespace {

const QString kName = QStringLiteral("DestParam");

// Gives the tests a way around storePassword and passwordMatches: record() shows what was really
// stored, and setRecord() plants records the store would not write, such as a plain text or a
// damaged digest.
class PasswordRecordTest : public kvtest::MachineRootTest {
protected:
    // The stored value, read past the code under test.
    static QString record() {
        Registry r;
        r.openKey(kPasswordKey, false);
        return r.readString(kName);
    }
    static void setRecord(const QString& value) {
        Registry r;
        r.openKey(kPasswordKey, true);
        r.writeString(kName, value);
    }
};

TEST_F(PasswordRecordTest, StoredPasswordVerifiesAndIsKeptOnlyAsADigest) {
    const QString password = QStringLiteral("Secret пароль 1");
    storePassword(password);
    const QString stored = record();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$v=19$m=")));
    EXPECT_TRUE(isDigestRecord(stored));
    EXPECT_FALSE(hiveBytes().contains(password.toUtf8()));
    EXPECT_FALSE(hiveBytes().contains("Secret"));
    EXPECT_TRUE(passwordMatches(password));
}

TEST_F(PasswordRecordTest, DigestRecordRejectsEveryOtherText) {
    storePassword(QStringLiteral("Secret"));
    // Near misses in letter case, in blanks or a line break at an end, and in length. A check that
    // trimmed or folded its input would let some of them through.
    for (const char* other :
         {"", "secret", "SECRET", "Secret ", " Secret", "Secre", "Secrets", "Secret\n"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(passwordMatches(QString::fromUtf8(other)));
    }
}

TEST_F(PasswordRecordTest, OneBlankIsAPassword) {
    storePassword(QStringLiteral(" "));
    EXPECT_TRUE(passwordMatches(QStringLiteral(" ")));
    EXPECT_FALSE(passwordMatches(QString()));
    EXPECT_FALSE(passwordMatches(QStringLiteral("  ")));
}

TEST_F(PasswordRecordTest, EveryStoreDrawsAFreshSalt) {
    storePassword(QStringLiteral("same"));
    const QString first = record();
    storePassword(QStringLiteral("same"));
    const QString second = record();
    EXPECT_NE(first, second);
    EXPECT_TRUE(passwordMatches(QStringLiteral("same")));
    // The first record still verifies when put back, because the check takes the salt and costs
    // from the record, not from anything the second store left behind.
    setRecord(first);
    EXPECT_TRUE(passwordMatches(QStringLiteral("same")));
}

TEST_F(PasswordRecordTest, NewPasswordIsInForceAtOnceAndTheOldOneNoLonger) {
    storePassword(QStringLiteral("old"));
    // Checking between the two stores matters: had passwordMatches remembered the first record,
    // both expectations after the second store would fail.
    EXPECT_TRUE(passwordMatches(QStringLiteral("old")));
    storePassword(QStringLiteral("new"));
    EXPECT_TRUE(passwordMatches(QStringLiteral("new")));
    EXPECT_FALSE(passwordMatches(QStringLiteral("old")));
}

TEST_F(PasswordRecordTest, PlainRecordIsReplacedByADigestAtTheFirstStore) {
    setRecord(QStringLiteral("OldPlain"));
    EXPECT_TRUE(passwordMatches(QStringLiteral("OldPlain")));
    storePassword(QStringLiteral("OldPlain"));
    EXPECT_TRUE(isDigestRecord(record()));
    EXPECT_FALSE(hiveBytes().contains("OldPlain"));
    EXPECT_TRUE(passwordMatches(QStringLiteral("OldPlain")));
}

struct PlainCase {
    const char* record;
    const char* typed;
    bool verifies;
};

// Takes its parameter through WithParamInterface, since TestWithParam would add a second
// testing::Test base beside the one PasswordRecordTest already has.
class PlainRecord : public PasswordRecordTest, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PlainRecord, VerifiesOnlyTheIdenticalText) {
    // Planted rather than stored: storePassword would turn the text into a digest and the plain
    // comparison would not run.
    setRecord(QString::fromUtf8(GetParam().record));
    EXPECT_EQ(passwordMatches(QString::fromUtf8(GetParam().typed)), GetParam().verifies);
}

// A plain record matches its exact text, with no trimming or case folding: " a " accepts " a " but
// not "a". The last two records resemble digests, but one ends after its prefix and the other
// names argon2i, so each is compared as plain text and matches itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainRecord,
    ::testing::Values(PlainCase{"Secret", "Secret", true}, PlainCase{"Secret", "secret", false},
                      PlainCase{"Secret", "SECRET", false}, PlainCase{"Secret", "Secret ", false},
                      PlainCase{"Secret", " Secret", false}, PlainCase{"Secret", "Secre", false},
                      PlainCase{"Secret", "", false}, PlainCase{" a ", " a ", true},
                      PlainCase{" a ", "a", false}, PlainCase{"пароль", "пароль", true},
                      PlainCase{"пароль", "Пароль", false},
                      // An empty value reads as the empty text.
                      PlainCase{"", "", true}, PlainCase{"", " ", false},
                      // Not the digest form: taken as the password itself.
                      PlainCase{"$argon2id$", "$argon2id$", true},
                      PlainCase{"$argon2i$v=19$m=4096,t=3,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                                "aGFzaGhhc2hoYXNoaGFzaA",
                                "$argon2i$v=19$m=4096,t=3,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                                "aGFzaGhhc2hoYXNoaGFzaA",
                                true}));

TEST_F(PasswordRecordTest, WithoutARecordOnlyTheEmptyTextVerifies) {
    // A missing value behaves like the planted empty record above: the empty text passes and a
    // single blank does not.
    EXPECT_TRUE(passwordMatches(QString()));
    EXPECT_FALSE(passwordMatches(QStringLiteral(" ")));
    EXPECT_FALSE(passwordMatches(QStringLiteral("a")));
    // The check opens its key with creation allowed.
    Registry r;
    EXPECT_TRUE(r.openKey(kPasswordKey, false));
    // The key may be left behind, but a mere check must not write a value and so turn a missing
    // record into a stored one.
    EXPECT_FALSE(r.valueExists(kName));
}

TEST_F(PasswordRecordTest, RecordOfAnotherTypeIsAnError) {
    {
        Registry r;
        r.openKey(kPasswordKey, true);
        r.writeInteger(kName, 1234);
    }
    // The integer 1234 is not converted to the text "1234": the check throws instead of answering
    // yes or no.
    EXPECT_EQ(errorOf([] { passwordMatches(QStringLiteral("1234")); }),
              QStringLiteral("Invalid data type for 'DestParam'"));
    // Storing replaces it, whatever its type.
    storePassword(QStringLiteral("1234"));
    EXPECT_TRUE(passwordMatches(QStringLiteral("1234")));
}

TEST_F(PasswordRecordTest, UnwritableStoreKeepsNothingAndVerifiesNothing) {
    makeUnwritable();
    EXPECT_EQ(errorOf([] { storePassword(QStringLiteral("pw")); }),
              QStringLiteral("Failed to set data for 'DestParam'"));
    // Even the empty text is refused here, unlike with a missing record in a working store, so a
    // store that cannot be used does not pass for one without a password.
    EXPECT_FALSE(passwordMatches(QString()));
    EXPECT_FALSE(passwordMatches(QStringLiteral("pw")));
}

TEST_F(PasswordRecordTest, StoredRecordIsNeverThePassword) {
    // A password that itself has the digest form is hashed like any other.
    storePassword(QStringLiteral("pw"));
    const QString digestLike = record();
    storePassword(digestLike);
    // If the store kept the text as it is because it looks like a digest, the record would equal
    // digestLike and "pw" would still verify.
    EXPECT_NE(record(), digestLike);
    EXPECT_TRUE(passwordMatches(digestLike));
    EXPECT_FALSE(passwordMatches(QStringLiteral("pw")));
}

// The name becomes the suffix of the test's name, so it must be unique and hold letters and digits
// only.
struct FormCase {
    const char* name;
    const char* value;
    bool digest;
};

// Derives from TestWithParam directly: isDigestRecord judges a text alone, so no machine root is
// needed.
class DigestForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(DigestForm, IsRecognised) {
    EXPECT_EQ(isDigestRecord(QString::fromUtf8(GetParam().value)), GetParam().digest);
}

// Macros, not constants, because adjacent string literals are joined at compile time, which lets
// each case spell out a whole record around the same salt and digest.
#define SALT "Epm0sYKp/bmOMru8L5C0qQ"
#define HASH "I6NBeK5recVXY8qKlZKdsB5gRjR8MJ4Q0ehqsvwfU34"

// OtherCosts shows that the costs are not tied to one set of values. From NoVersion on, each row
// changes one part of the Written record: ShortSalt cuts the 22 salt characters to 6, TooLong
// repeats the 43 digest characters to 129. A text rejected here is compared as a plain record, so
// this form decides how a record is checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigestForm,
    ::testing::Values(
        FormCase{"Written", "$argon2id$v=19$m=19456,t=2,p=1$" SALT "$" HASH, true},
        FormCase{"OtherCosts", "$argon2id$v=19$m=65536,t=3,p=4$" SALT "$" HASH, true},
        FormCase{"Empty", "", false}, FormCase{"Word", "password", false},
        FormCase{"PrefixOnly", "$argon2id$", false},
        FormCase{"Argon2i", "$argon2i$v=19$m=19456,t=2,p=1$" SALT "$" HASH, false},
        FormCase{"UpperCase", "$ARGON2ID$v=19$m=19456,t=2,p=1$" SALT "$" HASH, false},
        FormCase{"OtherVersion", "$argon2id$v=16$m=19456,t=2,p=1$" SALT "$" HASH, false},
        FormCase{"NoVersion", "$argon2id$m=19456,t=2,p=1$" SALT "$" HASH, false},
        FormCase{"CostsReordered", "$argon2id$v=19$t=2,m=19456,p=1$" SALT "$" HASH, false},
        FormCase{"CostMissing", "$argon2id$v=19$m=19456,t=2$" SALT "$" HASH, false},
        FormCase{"CostNotANumber", "$argon2id$v=19$m=lots,t=2,p=1$" SALT "$" HASH, false},
        FormCase{"CostZero", "$argon2id$v=19$m=19456,t=0,p=1$" SALT "$" HASH, false},
        FormCase{"NoHash", "$argon2id$v=19$m=19456,t=2,p=1$" SALT, false},
        FormCase{"EmptyHash", "$argon2id$v=19$m=19456,t=2,p=1$" SALT "$", false},
        FormCase{"ShortSalt", "$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$" HASH, false},
        FormCase{"ShortHash", "$argon2id$v=19$m=19456,t=2,p=1$" SALT "$aGFzaA", false},
        FormCase{"NotBase64", "$argon2id$v=19$m=19456,t=2,p=1$" SALT "$" HASH "!", false},
        FormCase{"Padded", "$argon2id$v=19$m=19456,t=2,p=1$" SALT "==$" HASH, false},
        FormCase{"ExtraField", "$argon2id$v=19$m=19456,t=2,p=1$" SALT "$" HASH "$x", false},
        FormCase{"TrailingBlank", "$argon2id$v=19$m=19456,t=2,p=1$" SALT "$" HASH " ", false},
        FormCase{"LeadingBlank", " $argon2id$v=19$m=19456,t=2,p=1$" SALT "$" HASH, false},
        FormCase{"TooLong", "$argon2id$v=19$m=19456,t=2,p=1$" SALT "$" HASH HASH HASH, false}),
    [](const auto& info) { return std::string(info.param.name); });

#undef SALT
#undef HASH

// A record that has the digest form but does not verify (damaged by hand)
// verifies nothing, the empty text included.
TEST_F(PasswordRecordTest, DamagedDigestRecordVerifiesNothing) {
    storePassword(QStringLiteral("pw"));
    QString damaged = record();
    const qsizetype at = damaged.size() - 10; // inside the digest
    // The character always changes, as 'A' becomes 'B' and anything else becomes 'A'. Both are
    // base64 characters, so the form stays intact while the digest no longer fits.
    damaged[at] = damaged[at] == u'A' ? u'B' : u'A';
    setRecord(damaged);
    // Without the digest form the record would count as plain and match its own text, so the
    // expectations below would test another path.
    ASSERT_TRUE(isDigestRecord(damaged));
    EXPECT_FALSE(passwordMatches(QStringLiteral("pw")));
    EXPECT_FALSE(passwordMatches(QString()));
    EXPECT_FALSE(passwordMatches(damaged));
}

} // namespace

// A typed password waits for its check in a copy of its own, which is wiped
// when it goes: the text it was taken from (the box's) is left as it was, and
// the copy verifies as that text does.
TEST_F(PasswordRecordTest, ATypedPasswordIsHeldInACopyOfItsOwn) {
    storePassword(QStringLiteral("s3cret pw"));
    const QString box = QStringLiteral("s3cret pw");
    {
        // The inner block ends typed, and with it runs the wipe, before box is compared again.
        const kv::TypedPassword typed(box);
        EXPECT_EQ(typed.text(), box);
        // QString copies share one buffer until one is written to, so equal text is not enough:
        // the addresses must differ for the wipe to concern the copy alone.
        EXPECT_NE(typed.text().constData(), box.constData()); // not the box's buffer
        EXPECT_TRUE(passwordMatches(typed.text()));
    }
    EXPECT_EQ(box, QStringLiteral("s3cret pw"));
    for (const QString& text : {QString(), QString(QStringLiteral(""))}) {
        const kv::TypedPassword empty(text);
        EXPECT_TRUE(empty.text().isEmpty());
        EXPECT_FALSE(passwordMatches(empty.text()));
    }
}
