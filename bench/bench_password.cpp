// The password check runs on every keystroke of the lock box: one check
// against a digest record must stay quick. A store is timed beside it.
#include "core/PasswordRecord.h"
#include "platform/MachineRoot.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A machine root of its own for each benchmark, with a digest record in it.
class BenchRecord {
public:
    BenchRecord() {
        kv::platform::setMachineRoot(dir_.path());
        kv::storePassword(QStringLiteral("correct horse battery staple"));
    }
    ~BenchRecord() { kv::platform::setMachineRoot(QString()); }

private:
    QTemporaryDir dir_;
};

void BM_PasswordCheck(benchmark::State& state) {
    BenchRecord record;
    // A wrong text, as most keystrokes give; the work is the same for the right one.
    const QString typed = QStringLiteral("correct horse battery stapl");
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::passwordMatches(typed));
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond);

void BM_PasswordStore(benchmark::State& state) {
    BenchRecord record;
    for (auto _ : state)
        kv::storePassword(QStringLiteral("correct horse battery staple"));
}
BENCHMARK(BM_PasswordStore)->Unit(benchmark::kMillisecond);

} // namespace
