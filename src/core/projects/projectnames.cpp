#include "core/projects/projectnames.h"

namespace loftwing::projectnames {

namespace {

bool containsIgnoringCase(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString problem(const QString &name, const QStringList &existingNames, bool checkDuplicates)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Bitte geben Sie einen Namen für das Projekt ein.");
    if (checkDuplicates && containsIgnoringCase(existingNames, trimmed))
        return QStringLiteral("Ein Projekt unter diesem Namen existiert bereits!");
    for (const QChar forbidden : QStringLiteral("\\/:*?\"<>|")) {
        if (trimmed.contains(forbidden))
            return QStringLiteral("Der Name enthält ungültige Zeichen \"") + forbidden
                 + QStringLiteral("\"\nEs gelten die Regeln für Windows Dateinamen");
    }
    for (const QChar c : trimmed) {
        if (c.unicode() < u' ' || c.unicode() == 0x7F)
            return QStringLiteral("Der Name enthält ungültige Zeichen \"^%1\"\nEs gelten die Regeln für Windows "
                                  "Dateinamen")
                .arg(QChar(c.unicode() + u'@'));
    }
    if (trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return QStringLiteral("Der Name \"%1\" ist als Projektname nicht erlaubt").arg(trimmed);
    return {};
}

QString proposal(const QStringList &existingNames)
{
    for (int number = 1;; ++number) {
        const QString candidate = QStringLiteral("Projekt%1").arg(number);
        if (!containsIgnoringCase(existingNames, candidate))
            return candidate;
    }
}

} // namespace loftwing::projectnames
