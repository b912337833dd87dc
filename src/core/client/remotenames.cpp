/*
 * Checks, recases and builds commands for names the user gives to server entries.
 */
#include "core/client/remotenames.h"

namespace loftwing::remotenames {

QString refusalOf(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Bitte geben Sie einen Namen ein.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("Die Namen \".\" und \"..\" können nicht vergeben werden.");
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("Ein Name darf weder \"/\" noch \"\\\" enthalten.");
    for (const QChar c : name) {
        // Besides codes below 0x20 and DEL, the Other_Control category also catches controls such
        // as U+0085.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return QStringLiteral("Ein Name darf keine Steuerzeichen enthalten.");
    }
    return {};
}

QString withLetterCase(const QString &name, bool upper)
{
    QString result = name;
    for (QChar &c : result) {
        // Only ASCII letters move, by the fixed distance between the cases: 'q' (0x71) becomes 'Q'
        // (0x51), while 'ä' lies in neither range.
        const char16_t u = c.unicode();
        if (upper && u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - u'a' + u'A'));
        else if (!upper && u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u - u'A' + u'a'));
    }
    return result;
}

QString permissionCommand(const QString &octalDigits, const QString &name)
{
    // Nothing is checked or quoted here: ("755", "bin") gives "SITE CHMOD 755 bin".
    return QStringLiteral("SITE CHMOD ") + octalDigits + u' ' + name;
}

} // namespace loftwing::remotenames
