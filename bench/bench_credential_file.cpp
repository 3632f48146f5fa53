// Loading a large credential file: the whole-file load and the line-by-line
// reload of 100,000 records (about 4 MB), and the plain split of the same bytes.
#include "core/CredentialFile.h"
#include "platform/FileAccess.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

QByteArray credentialBytes(int records) {
    QByteArray bytes;
    bytes.reserve(qsizetype(records) * 42);
    for (int i = 0; i < records; ++i) {
        if (i % 50 == 0)
            bytes += "[section " + QByteArray::number(i / 50) + "]\r\n";
        bytes += "user" + QByteArray::number(i) + "@example.org=Pa55word-" +
                 QByteArray::number(i * 7919) + "\r\n";
    }
    return bytes;
}

// One generated file per process, in a folder of its own.
struct LargeFile {
    LargeFile() : bytes(credentialBytes(100000)), path(dir.filePath("cred.txt")) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark file");
    }
    QTemporaryDir dir;
    QByteArray bytes;
    QString path;
};

const LargeFile& largeFile() {
    static const LargeFile file;
    return file;
}

void BM_LoadWhole100k(benchmark::State& state) {
    const LargeFile& f = largeFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::ListFile(f.path, kv::ListSplit::Whole).store());
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}
BENCHMARK(BM_LoadWhole100k)->Unit(benchmark::kMillisecond);

void BM_LoadNonEmptyLines100k(benchmark::State& state) {
    const LargeFile& f = largeFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::ListFile(f.path, kv::ListSplit::NonEmptyLines).store());
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}
BENCHMARK(BM_LoadNonEmptyLines100k)->Unit(benchmark::kMillisecond);

void BM_SplitWholeText100k(benchmark::State& state) {
    const LargeFile& f = largeFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::splitWholeText(f.bytes));
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}
BENCHMARK(BM_SplitWholeText100k)->Unit(benchmark::kMillisecond);

// Files from the Windows program: 100,000 Cyrillic records in windows-1251, and
// the same with every other record in UTF-8, which is read line by line.
QByteArray cyrillicBytes(bool mixed) {
    const QString record = QStringLiteral(u"пользователь%1=пароль-%2\r\n");
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) {
        const QString line = record.arg(i).arg(i * 7919);
        bytes += mixed && i % 2 ? line.toUtf8()
                                : kv::platform::TextCodec::legacy("windows-1251").encode(line);
    }
    return bytes;
}

void BM_SplitWholeText1251_100k(benchmark::State& state) {
    const QByteArray bytes = cyrillicBytes(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::splitWholeText(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SplitWholeText1251_100k)
    ->ArgName("mixed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Growth: ten times the records should cost at most twelve times the time.
void BM_LoadWholeRecords(benchmark::State& state) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    const int records = int(state.range(0));
    auto& dir = dirs[records];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        QFile f(dir->filePath("cred.txt"));
        const QByteArray bytes = credentialBytes(records);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark file");
    }
    // As the list loads it.
    const QString path = dir->filePath("cred.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::ListFile(path, kv::ListSplit::Whole).store());
}
BENCHMARK(BM_LoadWholeRecords)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
