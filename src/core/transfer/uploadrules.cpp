#include "core/transfer/uploadrules.h"

#include "core/base/pathtext.h"
#include "core/base/textforms.h"

#include <QSet>

#include <algorithm>

namespace loftwing::uploadrules {

QString extensionOf(const QString &localName)
{
    const qsizetype slash = localName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = localName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return {};
    return localName.mid(dot + 1);
}

bool sendsAscii(TransferMode mode, const QString &asciiList, const QString &localName)
{
    switch (mode) {
    case TransferMode::Ascii:
        return true;
    case TransferMode::Binary:
        return false;
    case TransferMode::Auto:
        break;
    }
    const QString extension = extensionOf(localName);
    // Without an extension only "," would be looked for, which every list holds.
    if (extension.isEmpty() || asciiList == QLatin1String(","))
        return false;
    return asciiList.contains(extension.toLower() + QLatin1Char(','));
}

bool isPage(const QString &asciiList, const QString &localName)
{
    static const QStringList alwaysPages = {QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("php"),
                                            QStringLiteral("shtml"), QStringLiteral("xhtml")};
    static const QStringList pagesWhenListed = {
        QStringLiteral("phtml"), QStringLiteral("php3"), QStringLiteral("php4"), QStringLiteral("php5"),
        QStringLiteral("php6"),  QStringLiteral("php7"), QStringLiteral("php8"), QStringLiteral("asp"),
        QStringLiteral("aspx"),  QStringLiteral("jsp"),  QStringLiteral("cfm"),  QStringLiteral("cgi"),
        QStringLiteral("pl"),    QStringLiteral("shtm"), QStringLiteral("stm"),  QStringLiteral("xht")};
    const QString extension = extensionOf(localName).toLower();
    if (extension.isEmpty())
        return false;
    if (alwaysPages.contains(extension))
        return true;
    return pagesWhenListed.contains(extension) && asciiList.split(QLatin1Char(',')).contains(extension);
}

void putPagesLast(TransferList &jobs, const QString &asciiList)
{
    std::stable_partition(jobs.begin(), jobs.end(),
                          [&asciiList](const TransferJob &job) { return !isPage(asciiList, job.localPath); });
}

QString attributeFor(const QStringList &rules, const QString &localName)
{
    const QString extension = extensionOf(localName);
    if (extension.isEmpty())
        return {};
    const QString wanted = extension + QLatin1Char(',');
    for (const QString &rule : rules) {
        if (rule.contains(wanted))
            return rule.size() >= 3 ? rule.right(3) : QString();
    }
    return {};
}

namespace {

// The login folder with exactly one "/" at its end.
QString folderBase(const QString &loginFolder)
{
    QString base = loginFolder;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    base += QLatin1Char('/');
    return base;
}

} // namespace

QSet<QString> foldersKnownToExist(const FileList &list, const QString &loginFolder)
{
    const QString base = folderBase(loginFolder);
    QSet<QString> known;
    QString lastFolder;
    for (const FileEntry &entry : list.entries()) {
        if (entry.sentText.isEmpty() || entry.state == EntryState::DeleteOnServer
            || entry.state == EntryState::DeletedLocally || entry.state == EntryState::SendFailed)
            continue;
        const QString dir = pathtext::unixFolder(entry.entryName);
        // Entries of one folder mostly stand together.
        if (dir.isEmpty() || dir == lastFolder)
            continue;
        lastFolder = dir;
        for (qsizetype at = dir.indexOf(QLatin1Char('/')); at >= 0; at = dir.indexOf(QLatin1Char('/'), at + 1))
            known.insert((base + dir.left(at)).toCaseFolded());
    }
    return known;
}

QStringList relativeFolders(const TransferList &jobs, const QString &loginFolder)
{
    const QString base = folderBase(loginFolder);

    QSet<QString> seen;
    QStringList folders;
    for (const TransferJob &job : jobs) {
        if (job.remoteFolder.isEmpty())
            continue;
        const QString dir = pathtext::addTrailingSlash(job.remoteFolder);
        for (qsizetype at = dir.indexOf(QLatin1Char('/')); at >= 0; at = dir.indexOf(QLatin1Char('/'), at + 1)) {
            const QString folder = base + dir.left(at + 1);
            if (!seen.contains(folder.toCaseFolded())) {
                seen.insert(folder.toCaseFolded());
                folders.append(folder);
            }
        }
    }
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (QString &folder : folders) {
        if (folder != QLatin1String("/"))
            folder.chop(1);
    }
    return folders;
}

QStringList absoluteFolders(const TransferList &jobs)
{
    QStringList folders;
    for (const TransferJob &job : jobs) {
        const QString dir = pathtext::addTrailingSlash(job.remoteFolder);
        for (qsizetype at = dir.indexOf(QLatin1Char('/')); at >= 0; at = dir.indexOf(QLatin1Char('/'), at + 1)) {
            const QString folder = dir.left(at + 1);
            if (!folders.contains(folder))
                folders.append(folder);
        }
    }
    return folders;
}

QString transferTimestamp(const QDateTime &time)
{
    return textforms::dateTimeText(time, u'-');
}

QString downloadTimestamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy*hh:mm:ss"));
}

QString downloadServerPath(const QString &projectFolder, const QString &loginFolder, const QString &relativeName)
{
    if (!loginFolder.isEmpty())
        return (loginFolder.endsWith(u'/') ? loginFolder : loginFolder + u'/') + relativeName;
    QString folder = projectFolder;
    while (folder.startsWith(u'/'))
        folder.remove(0, 1);
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder.isEmpty() ? u'/' + relativeName : u'/' + folder + u'/' + relativeName;
}

QString sendListLine(bool fileListMode, const QDateTime &time, bool ascii, const QString &localName)
{
    return (fileListMode ? QStringLiteral("Loftwing ") : QStringLiteral("Client   "))
           + textforms::dateTimeText(time, u' ') + QStringLiteral("  ")
           + (ascii ? QStringLiteral("Mode :  Ascii ") : QStringLiteral("Mode : Binary ")) + localName;
}

QString entryNameOf(const QString &rootFolder, const QString &localName)
{
    if (rootFolder.isEmpty() || !localName.startsWith(rootFolder))
        return {};
    return QStringLiteral("..") + pathtext::slashesToBackslashes(localName.mid(rootFolder.size() - 1));
}

bool isMassDeletion(qsizetype toDelete, qsizetype listed)
{
    if (toDelete <= 0)
        return false;
    if (toDelete >= listed)
        return true;
    return toDelete >= kMassDeletionMinimum && toDelete * 2 > listed;
}

} // namespace loftwing::uploadrules
