// One settings read and one settings write, as a handler does them, on a hive
// that holds the program's key among some 200 others.
#include "platform/MachineRoot.h"
#include "settings/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The text of one filler key. A dword is written with eight hex digits: seven zeros stand in the
// literal and n % 10 gives the last, so key 137 gets dword:00000007.
QByteArray otherKey(int n) {
    return "[HKEY_LOCAL_MACHINE\\Software\\Vendor" + QByteArray::number(n) +
           "\\Application]\r\n"
           "\"InstallPath\"=\"C:\\\\Program Files\\\\Vendor" +
           QByteArray::number(n) +
           "\"\r\n"
           "\"Version\"=dword:0000000" +
           QByteArray::number(n % 10) +
           "\r\n"
           "\"Blob\"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff\r\n\r\n";
}

// A machine root with the hive in it, made once for every benchmark here.
class BenchHive {
public:
    BenchHive() {
        QByteArray bytes = "REGEDIT4\r\n\r\n";
        for (int n = 0; n < 200; ++n) {
            bytes += otherKey(n);
            // The program's key follows 101 others (0 to 100) and has 99 after it, so it sits near
            // the middle of the hive.
            if (n == 100)
                bytes += "[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"
                         "\"FilePath\"=\"/home/me/passwords.txt\"\r\n"
                         "\"fsStayOnTop\"=dword:00000001\r\n\"Position\"=dword:00000001\r\n"
                         "\"PosX\"=dword:00000400\r\n\"PosY\"=dword:00000010\r\n"
                         "\"Buttons\"=dword:00000000\r\n\"Lock\"=dword:00000000\r\n"
                         "\"Lang\"=\"ru\"\r\n\r\n";
        }
        // The root is set before the hive's path is asked for, so that the file lands in this
        // temporary folder.
        kv::platform::setMachineRoot(dir_.path());
        QFile f(kv::platform::hivePath());
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        // Length of the generated text; later writes to the hive do not update it.
        size_ = bytes.size();
    }
    qsizetype size() const { return size_; }

private:
    QTemporaryDir dir_;
    qsizetype size_ = 0;
};

BenchHive& benchHive() {
    static BenchHive hive;
    return hive;
}

void BM_SettingsReadString(benchmark::State& state) {
    // The first call builds the hive, here ahead of the loop so that its making is not timed.
    benchHive();
    for (auto _ : state) {
        // A new Registry each time round, so opening the key counts as part of the read.
        kv::settings::Registry r;
        r.openKey(kv::settings::kProgramKey, false);
        benchmark::DoNotOptimize(r.readString(QStringLiteral("FilePath")));
    }
    state.counters["hive_bytes"] = double(benchHive().size());
}
BENCHMARK(BM_SettingsReadString);

void BM_SettingsWriteInteger(benchmark::State& state) {
    benchHive();
    qint32 x = 0;
    for (auto _ : state) {
        kv::settings::Registry r;
        r.openKey(kv::settings::kProgramKey, true);
        // The value runs 1 to 1999, then 0, so successive writes in a run always differ.
        r.writeInteger(QStringLiteral("PosX"), ++x % 2000);
    }
    state.counters["hive_bytes"] = double(benchHive().size());
}
BENCHMARK(BM_SettingsWriteInteger);

} // namespace
