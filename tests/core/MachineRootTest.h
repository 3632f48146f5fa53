#pragma once
// A fresh machine root for each test of the settings store and the records it holds.
#include "platform/MachineRoot.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

class MachineRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        kv::platform::setMachineRoot(dir_.path());
    }
    void TearDown() override { kv::platform::setMachineRoot(QString()); }

    // The hive's bytes, read past the code under test.
    static QByteArray hiveBytes() {
        QFile f(kv::platform::hivePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The machine root below a plain file: nothing can be read or written there.
    void makeUnwritable() {
        const QString plain = dir_.filePath(QStringLiteral("plain"));
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        kv::platform::setMachineRoot(plain + QStringLiteral("/machine"));
    }

    QTemporaryDir dir_;
};

} // namespace kv::test
