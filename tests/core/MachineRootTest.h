#pragma once
// A fresh machine root for each test of the settings store and the records it holds.
#include "platform/MachineRoot.h"

#include "TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace kvtest {

// A hive's first lines up to the program's key.
inline const QByteArray kProgramHeader =
    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n";

class MachineRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        kv::platform::setMachineRoot(dir_.path());
    }
    void TearDown() override { kv::platform::setMachineRoot(QString()); }

    // The hive's bytes, read past the code under test.
    static QByteArray hiveBytes() { return readBytes(kv::platform::hivePath()); }
    static void writeHive(const QByteArray& bytes) { writeBytes(kv::platform::hivePath(), bytes); }
    // The machine root below a plain file: nothing can be read or written there.
    void makeUnwritable() {
        const QString plain = dir_.write(QStringLiteral("plain"), QByteArray());
        kv::platform::setMachineRoot(plain + QStringLiteral("/machine"));
    }

    TempDir dir_;
};

} // namespace kvtest
