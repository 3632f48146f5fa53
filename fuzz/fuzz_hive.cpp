// The hive parser on any bytes: reads, a write and key lookups must not crash,
// and a write must not lose a key or the value it did not touch.
#include "platform/MachineRoot.h"
#include "platform/RegistryHive.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using kv::platform::RegistryHive;
using kv::platform::RegValue;

const QString kKeys[] = {
    QString(),
    QStringLiteral("Software"),
    QStringLiteral("Software\\Korvalind"),
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"),
};

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder serves the whole process; each input truncates and rewrites the same hive file,
    // so no earlier content carries over.
    static QTemporaryDir dir;
    kv::platform::setMachineRoot(dir.path());
    {
        // The inner scope closes the file, which flushes its buffered bytes before the hive is
        // read.
        QFile f(kv::platform::hivePath());
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    RegistryHive hive(kv::platform::hivePath());
    const QString key = QStringLiteral("Software\\Korvalind");

    bool existed[std::size(kKeys)];
    for (size_t k = 0; k < std::size(kKeys); ++k)
        existed[k] = hive.keyExists(kKeys[k]);
    const auto filePath = hive.readValue(key, QStringLiteral("FilePath"));
    hive.readValue(key, QStringLiteral("Lang"));
    hive.readValue(key, QString());

    // Three bytes: 'e', 'n' and the literal's closing NUL, which the comparison below covers too.
    const RegValue lang{kv::platform::REG_SZ, QByteArray("en", 3)};
    if (hive.writeValue(key, QStringLiteral("Lang"), lang)) {
        // Written as "Lang", read as "lang": value names must match without regard to case.
        check(hive.readValue(key, QStringLiteral("lang")) == lang);
        check(hive.readValue(key, QStringLiteral("FilePath")) == filePath);
    }
    // One way only: the write may add a key, but one present before must remain, even when the
    // write was refused.
    for (size_t k = 0; k < std::size(kKeys); ++k)
        check(!existed[k] || hive.keyExists(kKeys[k]));
    return 0;
}
