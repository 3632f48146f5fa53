#pragma once
// The lines of a file as the list reads them (kv::ListFile), for tests that
// check what the list shows; and a plain reading of the line-by-line reload's
// rules to hold the reader against.
#include "core/CredentialFile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kvtest {

QStringList listLines(const QString& path, kv::ListSplit split);
// The load (empty lines kept) and the reload (empty lines skipped).
QStringList loadWhole(const QString& path);
QStringList loadNonEmptyLines(const QString& path);
// The same for bytes, read by the list's reader from a file in memory.
QStringList linesOfBytes(QByteArrayView bytes, kv::ListSplit split);

// The reload's rules written out plainly: up to the first byte 26, a UTF-8
// byte-order mark left out, every CR dropped, the lines between LFs that are
// not empty, each decoded in the bytes' code page.
QStringList nonEmptyLinesByRule(QByteArrayView bytes);

} // namespace kvtest
