// One record written into a large credential file, at three sizes to show that
// the cost grows with the file and no faster: the pure edit, and the whole write
// (read, edit, atomic replace with its flush to disk).
#include "core/ProfileWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// `lines` lines in sections of 40 lines each (a header and 39 records).
QByteArray profileBytes(int lines) {
    QByteArray bytes;
    bytes.reserve(qsizetype(lines) * 40);
    for (int i = 0; i < lines; ++i) {
        if (i % 40 == 0)
            bytes += "[section " + QByteArray::number(i / 40) + "]\r\n";
        else
            bytes += "user" + QByteArray::number(i) + "@example.org=Pa55word-" +
                     QByteArray::number(i * 7919) + "\r\n";
    }
    return bytes;
}

// The key sits in the last section, so the whole file is searched.
QByteArray lastSection(int lines) {
    return "SECTION " + QByteArray::number((lines - 1) / 40);
}
QByteArray lastKey(int lines) {
    return "USER" + QByteArray::number(lines - 1) + "@example.org";
}

void BM_ApplyProfileString(benchmark::State& state) {
    const int lines = int(state.range(0));
    const QByteArray file = profileBytes(lines);
    const QByteArray section = lastSection(lines), key = lastKey(lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::applyProfileString(file, section, key, "new-pass"));
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_ApplyProfileString)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_WritePrivateProfileString(benchmark::State& state) {
    const int lines = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("cred.txt");
    {
        QFile f(path);
        const QByteArray bytes = profileBytes(lines);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark file");
    }
    const QString section = QString::fromLatin1(lastSection(lines));
    const QString key = QString::fromLatin1(lastKey(lines));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        kv::writePrivateProfileString(
            section, key, flip ? QStringLiteral("new-pass-1") : QStringLiteral("new-pass-2"), path);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_WritePrivateProfileString)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(250000)
    ->Unit(benchmark::kMillisecond);

} // namespace
