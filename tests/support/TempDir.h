#pragma once
// A fresh folder for one test, with small helpers to put and read files.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "QtPrint.h"

namespace kvtest {

class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

} // namespace kvtest
