// One record written into a large credential file, at three sizes to show that
// the cost grows with the file and no faster: the pure edit, and the whole write
// (read, edit, atomic replace with its flush to disk). And the editor's OK,
// which keeps a copy of the old text first, against the bare replace of the
// same bytes as its yardstick.
#include "core/ProfileWriter.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"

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

// The editor's OK of a changed text: the copy of the old bytes, then the replace.
void BM_EditorOkWithCopy(benchmark::State& state) {
    QTemporaryDir dir, data;
    kv::platform::setMachineRoot(data.path());
    const QString path = dir.filePath("cred.txt");
    const QByteArray texts[2] = {profileBytes(int(state.range(0))),
                                 profileBytes(int(state.range(0))) + "x=1\r\n"};
    kv::platform::writeWholeFile(path, texts[0]);
    int i = 0;
    for (auto _ : state)
        kv::platform::writeWholeFile(path, texts[++i % 2]);
    state.SetBytesProcessed(state.iterations() * texts[0].size());
    kv::platform::setMachineRoot(QString());
}
BENCHMARK(BM_EditorOkWithCopy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Yardstick: the same replace, with no copy kept.
void BM_ReplaceWithoutCopy(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cred.txt");
    const QByteArray texts[2] = {profileBytes(int(state.range(0))),
                                 profileBytes(int(state.range(0))) + "x=1\r\n"};
    kv::platform::replaceFile(path, texts[0]);
    int i = 0;
    for (auto _ : state)
        kv::platform::replaceFile(path, texts[++i % 2]);
    state.SetBytesProcessed(state.iterations() * texts[0].size());
}
BENCHMARK(BM_ReplaceWithoutCopy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
