#include "core/editor/syntaxschemes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace loftwing::syntaxschemes {

QString schemeNameFor(const QString &extension)
{
    const QString e = extension.toUpper();
    if (e == QLatin1String(".PAS"))
        return QStringLiteral("objectpascal");
    if (e == QLatin1String(".FTPLOG") || e == QLatin1String(".FTPSND"))
        return kLogScheme;
    if (e == QLatin1String(".JS"))
        return QStringLiteral("JavaScript");
    if (e == QLatin1String(".VBS") || e == QLatin1String(".BAS"))
        return QStringLiteral("Visual Basic");
    if (e == QLatin1String(".HTM") || e == QLatin1String(".HTML") || e == QLatin1String(".SHTML"))
        return QStringLiteral("html");
    if (e == QLatin1String(".PHTML") || e.startsWith(QLatin1String(".PHP")))
        return QStringLiteral("PHP in HTML");
    if (e == QLatin1String(".PL") || e == QLatin1String(".CGI") || e == QLatin1String(".PM"))
        return QStringLiteral("perl");
    if (e == QLatin1String(".CSS"))
        return QStringLiteral("Cascading Style Sheets, level 1");
    return {};
}

bool usesFixedFont(const QString &extension)
{
    return extension.isEmpty() || extension.compare(QLatin1String(".ASC"), Qt::CaseInsensitive) == 0;
}

Scheme read(const QString &path)
{
    Scheme scheme;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return scheme;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("name"))
            scheme.name = value;
        else if (key == QLatin1String("highlighter"))
            scheme.highlighter = value.toLower();
        else if (key == QLatin1String("keywords"))
            scheme.keywords += value.split(u' ', Qt::SkipEmptyParts);
    }
    const QString fileName = QFileInfo(path).fileName();
    scheme.baseName = fileName.left(fileName.indexOf(u'.'));
    return scheme;
}

QList<Scheme> list(const QString &folder)
{
    QList<Scheme> schemes;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.sch")}, QDir::Files, QDir::Name)) {
        Scheme scheme = read(dir.filePath(name));
        if (!scheme.name.isEmpty())
            schemes.append(scheme);
    }
    return schemes;
}

} // namespace loftwing::syntaxschemes
