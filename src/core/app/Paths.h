#pragma once

#include <QString>

namespace kelvo::app {

// Parts of a POSIX path, by its last "/" and the last "." of its name.

// The folder with its closing "/": "/a/b/x.mkv" gives "/a/b/".
inline QString folderWithSlash(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}
// The folder without it, "/" for a name at the root: "/a/b/x.mkv" gives "/a/b".
inline QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}
inline QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}
// The name without its extension; a name that starts with its only dot keeps it.
inline QString baseNameOf(const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}
// The extension with its dot, or empty.
inline QString extensionOf(const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot) : QString();
}

} // namespace kelvo::app
