// A build whose packager fixed the machine root (KORVALIND_MACHINE_ROOT): every
// user of the machine shares that folder, so the program's files there follow
// the user's file mask instead of being owner only.
#include "core/SectionsList.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"
#include "settings/Registry.h"

#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

using kvtest::fileMode;

namespace {

const QString kFixedRoot = QStringLiteral(KORVALIND_MACHINE_ROOT);

class FixedRoot : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(kFixedRoot).removeRecursively();
        oldMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask_);
        kv::platform::setMachineRoot(QString());
        QDir(kFixedRoot).removeRecursively();
    }

    // What the first start writes there: the hive with its lock, and the
    // empty sections list in the Windows folder.
    static void firstStart() {
        kv::settings::Registry reg;
        kv::settings::writeFirstRunValues(reg);
        kv::platform::createEmptyFile(kv::sectionsListPath(kv::platform::windowsDirectory()),
                                      kv::platform::machineFileMode());
    }
    static QStringList programFiles() {
        return {kv::platform::hivePath(), kv::platform::hivePath() + QStringLiteral(".lock"),
                kv::sectionsListPath(kv::platform::windowsDirectory())};
    }

    mode_t oldMask_ = 0;
};

TEST_F(FixedRoot, HoldsTheHiveAndTheWindowsFolder) {
    EXPECT_EQ(kv::platform::machineRoot(), kFixedRoot);
    EXPECT_EQ(kv::platform::hivePath(), kFixedRoot + QStringLiteral("/HKEY_LOCAL_MACHINE.reg"));
    EXPECT_EQ(kv::platform::windowsDirectory(), kFixedRoot + QStringLiteral("/Windows"));
    EXPECT_TRUE(QFileInfo(kFixedRoot + QStringLiteral("/Windows")).isDir());
    firstStart();
    kv::settings::Registry reg;
    ASSERT_TRUE(reg.openKey(kv::settings::kProgramKey, false));
    EXPECT_EQ(reg.readString(kv::settings::kLang), QStringLiteral("ru"));
}

TEST_F(FixedRoot, TheProgramsFilesFollowTheUsersFileMask) {
    for (const mode_t mask : {mode_t(022), mode_t(002), mode_t(077)}) {
        SCOPED_TRACE(mask);
        QDir(kFixedRoot).removeRecursively();
        ::umask(mask);
        firstStart();
        for (const QString& file : programFiles())
            EXPECT_EQ(fileMode(file), 0666 & ~mask) << file.toStdString();
        EXPECT_EQ(fileMode(kFixedRoot), 0777 & ~mask);
    }
}

TEST_F(FixedRoot, AWriteKeepsTheHivesMode) {
    firstStart();
    ::chmod(QFile::encodeName(kv::platform::hivePath()).constData(), 0664);
    kv::settings::Registry reg;
    ASSERT_TRUE(reg.openKey(kv::settings::kProgramKey, false));
    reg.writeBool(kv::settings::kLock, true);
    EXPECT_TRUE(reg.readBool(kv::settings::kLock));
    EXPECT_EQ(fileMode(kv::platform::hivePath()), 0664u);
}

// A root set in code (as every other test does) is a user's own again.
TEST_F(FixedRoot, ARootSetInCodeIsOwnerOnly) {
    const kvtest::TempDir own;
    kv::platform::setMachineRoot(own.path());
    EXPECT_EQ(kv::platform::machineFileMode(), kv::platform::FileMode::Private);
    firstStart();
    for (const QString& file : programFiles())
        EXPECT_EQ(fileMode(file), 0600u) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(kFixedRoot));
    kv::platform::setMachineRoot(QString());
    EXPECT_EQ(kv::platform::machineRoot(), kFixedRoot);
    EXPECT_EQ(kv::platform::machineFileMode(), kv::platform::FileMode::Shared);
}

} // namespace
