/*
 * Picks the image window, the editor or no viewer for a file from its lower-case extension. A
 * local file whose extension is on neither list is decided by a scan of its first 256 bytes.
 * choose() checks both extension lists before any file access, so a listed extension decides
 * without opening the file, and a server path is never read.
 */
#include "core/editor/viewerchoice.h"

#include <QFile>
#include <QFileInfo>

namespace loftwing::viewerchoice {

namespace {

// Whole extensions are compared, so that ".c" is not taken for a part of ".class".
const QStringList &noViewExtensions()
{
    static const QStringList list = {
        QStringLiteral(".exe"), QStringLiteral(".bin"), QStringLiteral(".dll"), QStringLiteral(".jclass"),
        QStringLiteral(".class"), QStringLiteral(".zip"), QStringLiteral(".arj"), QStringLiteral(".rar"),
        QStringLiteral(".com"), QStringLiteral(".mid"), QStringLiteral(".wav"), QStringLiteral(".au"),
        QStringLiteral(".con"), QStringLiteral(".so"),
    };
    return list;
}

const QStringList &imageExtensions()
{
    static const QStringList list = {
        QStringLiteral(".gif"), QStringLiteral(".jpeg"), QStringLiteral(".jpg"), QStringLiteral(".ico"),
        QStringLiteral(".bmp"), QStringLiteral(".wmf"), QStringLiteral(".emf"), QStringLiteral(".png"),
    };
    return list;
}

} // namespace

QString extensionOf(const QString &path)
{
    // Only the part after the last "/" is searched for a dot, so "a.b/readme" has no extension.
    // When there is no slash, lastIndexOf gives -1 and the +1 takes the whole path.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name such as ".profile" gives ".profile", and "notes." gives ".".
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

bool looksLikeText(const QByteArray &start)
{
    for (const char c : start) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 127 and above pass, so UTF-8 and code-page text both count as text. Only
        // control bytes other than these four fail.
        if (byte < 32 && byte != 9 && byte != 10 && byte != 13 && byte != 26)
            return false;
    }
    return true;
}

Viewer choose(const QString &path, bool serverPath)
{
    const QString extension = extensionOf(path);
    if (!extension.isEmpty() && noViewExtensions().contains(extension))
        return Viewer::None;
    if (!extension.isEmpty() && imageExtensions().contains(extension))
        return Viewer::Image;
    // A server path is not opened, so it is taken as text with no content test.
    if (serverPath)
        return Viewer::Text;
    QFile file(path);
    // A folder or a missing file gives None before anything is read.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Viewer::None;
    // A file shorter than 256 bytes is tested as a whole.
    return looksLikeText(file.read(256)) ? Viewer::Text : Viewer::None;
}

} // namespace loftwing::viewerchoice
