#pragma once
// File names are bytes. A name travels in a QString through the system's code
// page without loss (bytes that do not decode ride as U+DC80..U+DCFF), the way
// FilePath comes out of the store; QFile::encodeName would put replacement
// characters in their place and so name another file, and Qt's own folder
// listing and file tests go through it. Every path the program hands to the
// system goes through here.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kv::platform {

QByteArray nativePath(const QString& path);
QString fromNativePath(QByteArrayView native);

// What a name stands for, links followed.
bool isFile(const QString& path);   // an ordinary file
bool isFolder(const QString& path); // a folder
// Anything at all under the name, a link that leads nowhere too.
bool pathExists(const QString& path);
bool isSymLink(const QString& path);
// The file a link leads to, with every link on the way resolved; empty when it
// leads nowhere.
QString resolvedPath(const QString& path);
// What a link names, as an absolute path (a relative one is taken from the
// link's folder); empty when the path is no link.
QString linkTarget(const QString& path);

enum class EntryKind { Files, Folders };
// The names of a folder's ordinary files or of its folders (links followed),
// unsorted; no "." or "..", and no hidden names (those that start with ".").
// Empty when the folder cannot be read.
QStringList folderEntries(const QString& folder, EntryKind kind);

// The process's current folder.
QString currentFolder();

} // namespace kv::platform
