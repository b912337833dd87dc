#include "core/projects/projectfieldcorrections.h"

#include "core/base/unixattributes.h"
#include "core/projects/projectfields.h"

#include <QDir>
#include <QFileInfo>

namespace loftwing::fieldcorrections {

namespace {

bool isOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

bool isKey(const QString &key, const char *name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

QString corrected(const QString &key, const QString &value)
{
    if (isKey(key, "FAttr"))
        return attributeText(value);
    const QString trimmed = value.trimmed();
    bool isNumber = trimmed.isEmpty();
    const qint64 number = isNumber ? 0 : trimmed.toLongLong(&isNumber);
    if (!isNumber)
        return value;
    if (isKey(key, "port") || isKey(key, "proxyPO"))
        return QString::number(number <= 20 ? 21 : number);
    if (isKey(key, "timeout"))
        return QString::number(number <= 9 ? 10 : number);
    if (isKey(key, "PortStart") || isKey(key, "PortEnd"))
        return QString::number(number > 65535 ? 0 : number);
    if (isKey(key, "BandLimit"))
        return projectfields::normalised(QStringLiteral("BandLimit"), QString::number(number));
    return value;
}

int bandLimit(int limit)
{
    return corrected(QStringLiteral("BandLimit"), QString::number(limit)).toInt();
}

QString attributeText(const QString &text)
{
    static const QString defaults = QStringLiteral("705");
    const QString padded = text.trimmed().leftJustified(3, QLatin1Char(' '), true);
    QString result;
    for (int place = 0; place < 3; ++place)
        result += isOctalDigit(padded.at(place)) ? padded.at(place) : defaults.at(place);
    return result;
}

QString permissionText(const QString &attribute)
{
    return unixattributes::permissionTextFromOctal(attributeText(attribute), unixattributes::emptyPermissionText());
}

QString rootFolderProblem(const QString &folder)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty() || QFileInfo(trimmed).isDir())
        return {};
    return QStringLiteral("Der angegeben Ordner \r") + trimmed + QStringLiteral("\rexistiert nicht!");
}

QString storedRootFolder(const QString &folder)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString clean = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

} // namespace loftwing::fieldcorrections
