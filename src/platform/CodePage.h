#pragma once
// Text in files and settings is single-byte text of the system's code page
// (nl_langinfo(CODESET) here; GetACP on Windows). Bytes that do not decode are
// carried as lone surrogates U+DC80..U+DCFF, so decode then encode gives the
// same bytes back.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kv::platform {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// Test seam: the code page the system reports, by its CODESET name ("" gives
// back the system's own).
void setSystemCodesetForTests(const QByteArray& codeset);

} // namespace kv::platform
