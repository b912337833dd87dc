#include "core/projects/projectfields.h"

#include "core/projects/attributerules.h"
#include "core/projects/projectsettings.h"

#include <algorithm>
#include <tuple>

namespace loftwing::projectfields {

namespace {

bool onlyCharacters(const QString &value, const QString &extra)
{
    for (const QChar c : value) {
        const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!plain && !extra.contains(c))
            return false;
    }
    return true;
}

QString numberProblem(const QString &key, const QString &value, qint64 minimum, qint64 maximum)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < minimum || number > maximum)
        return QStringLiteral("%1: erlaubt ist eine Zahl von %2 bis %3").arg(key).arg(minimum).arg(maximum);
    return {};
}

// "Protocol" as the words the user types or the stored numbers; empty when it is neither.
QString protocolNumber(const QString &value)
{
    const QString lower = value.trimmed().toLower();
    if (lower == QLatin1String("ftp") || lower == QLatin1String("0"))
        return QStringLiteral("0");
    if (lower == QLatin1String("sftp") || lower == QLatin1String("1"))
        return QStringLiteral("1");
    return {};
}

QString booleanProblem(const QString &key, const QString &value)
{
    const QString lower = value.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("false") || lower == QLatin1String("1")
        || lower == QLatin1String("0"))
        return {};
    return QStringLiteral("%1: erlaubt sind true und false").arg(key);
}

} // namespace

const QList<Field> &fields()
{
    static const QList<Field> table = {
        {"url", "", false},
        {"user", "", false},
        {"pw", "", true},
        {"port", "21", false},
        {"timeout", "60", false},
        {"dir", "", false},
        {"root", "", false},
        {"usever", "1", false},
        {"passiv", "false", false},
        {"SSLType", "0", false},
        {"proxy", "", false},
        {"proxyPO", "21", false},
        {"proxyUN", "", false},
        {"proxyPw", "", true},
        {"PortStart", "0", false},
        {"PortEnd", "0", false},
        {"BandLimit", "0", false},
        {"parallel", "4", false},
        {"noop", "true", false},
        {"lista", "false", false},
        {"HostFileSize", "false", false},
        {"DeleteBefore", "false", false},
        {"cbNoTemp", "false", false},
        {"cbPruefen", "true", false},
        {"AutodelLost", "true", false},
        {"transAscii", "pl;cgi;pm;dat", false},
        {"FAttr", "705", false},
        {"cbFattr", "false", false},
        {"lvattr", "", false},
        {"EAttr", "", false},
        {"usedun", "false", false},
        {"dun", "asfasf", false},
        {"connUser", "", false},
        {"connPW", "", true},
        {"adis", "false", false},
        {"dpause", "3", false},
        // Written only once a project speaks SFTP or names a key file (see ProjectForm::write).
        {"Protocol", nullptr, false},
        {"SshKeyFile", nullptr, false},
    };
    return table;
}

const Field *field(const QString &key)
{
    for (const Field &candidate : fields()) {
        if (key.compare(QLatin1String(candidate.key), Qt::CaseInsensitive) == 0)
            return &candidate;
    }
    return nullptr;
}

QString problem(const QString &key, const QString &value)
{
    const Field *known = field(key);
    if (!known)
        return QStringLiteral("Unbekannte Einstellung: %1").arg(key);
    const QString name = QLatin1String(known->key);
    if (name == QLatin1String("url")) {
        if (!onlyCharacters(value, QStringLiteral(".-ÄÖÜäöü")))
            return QStringLiteral("url: erlaubt sind A bis Z, a bis z, 0 bis 9, Umlaute und die Zeichen . -");
    } else if (name == QLatin1String("proxy")) {
        if (!onlyCharacters(value, QStringLiteral(".-")))
            return QStringLiteral("proxy: erlaubt sind A bis Z, a bis z, 0 bis 9 und die Zeichen . -");
    } else if (name == QLatin1String("dir")) {
        if (!onlyCharacters(value, QStringLiteral(".-_/")))
            return QStringLiteral("dir: erlaubt sind A bis Z, a bis z, 0 bis 9 und die Zeichen . - _ /");
    } else if (name == QLatin1String("port") || name == QLatin1String("proxyPO")
               || name == QLatin1String("PortStart") || name == QLatin1String("PortEnd")) {
        return numberProblem(name, value, 0, 65535);
    } else if (name == QLatin1String("timeout")) {
        return numberProblem(name, value, 10, 120);
    } else if (name == QLatin1String("dpause")) {
        return numberProblem(name, value, 0, 30);
    } else if (name == QLatin1String("BandLimit")) {
        return numberProblem(name, value, 0, 1000000);
    } else if (name == QLatin1String("parallel")) {
        return numberProblem(name, value, kMinimumParallelTransfers, kMaximumParallelTransfers);
    } else if (name == QLatin1String("usever")) {
        const QString range = numberProblem(name, value, 0, 7);
        if (!range.isEmpty())
            return range;
    } else if (name == QLatin1String("SSLType")) {
        return numberProblem(name, value, 0, 3);
    } else if (name == QLatin1String("Protocol")) {
        if (protocolNumber(value).isEmpty())
            return QStringLiteral("Protocol: erlaubt sind ftp, sftp, 0 und 1");
    } else if (name == QLatin1String("FAttr")) {
        const bool octal = value.size() == 3
                        && std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'7'; });
        if (!octal)
            return QStringLiteral("FAttr: erlaubt sind drei Ziffern von 0 bis 7");
    } else if (QStringList{QStringLiteral("passiv"), QStringLiteral("noop"), QStringLiteral("lista"),
                           QStringLiteral("HostFileSize"), QStringLiteral("DeleteBefore"), QStringLiteral("cbNoTemp"),
                           QStringLiteral("cbPruefen"), QStringLiteral("AutodelLost"), QStringLiteral("cbFattr"),
                           QStringLiteral("usedun"), QStringLiteral("adis")}
                   .contains(name)) {
        return booleanProblem(name, value);
    }
    return {};
}

QString normalised(const QString &key, const QString &value)
{
    const Field *known = field(key);
    if (known && QLatin1String(known->key) == QLatin1String("Protocol")) {
        const QString number = protocolNumber(value);
        return number.isEmpty() ? value : number;
    }
    if (known && QLatin1String(known->key) == QLatin1String("BandLimit")) {
        const int limit = value.toInt();
        if (limit == 1 || limit == 2)
            return QStringLiteral("3");
    }
    return value;
}

int portForProtocol(ServerProtocol chosen, int port)
{
    if (chosen == ServerProtocol::Sftp && port == 21)
        return 22;
    if (chosen == ServerProtocol::Ftp && port == 22)
        return 21;
    return port;
}

int parallelTransfers(qint64 stored)
{
    return int(std::clamp<qint64>(stored, kMinimumParallelTransfers, kMaximumParallelTransfers));
}

ProjectSettings newProjectSettings()
{
    ProjectSettings settings;
    for (const Field &field : fields()) {
        if (field.newProjectValue)
            settings.setString(QLatin1String(field.key), QLatin1String(field.newProjectValue));
    }
    settings.setString(QStringLiteral("lvattr"), attributerules::writeRows(attributerules::defaultRows()));
    return settings;
}

void forgetServerFindingsOnNewServer(const ProjectSettings &before, ProjectSettings &after)
{
    const auto server = [](const ProjectSettings &settings) {
        return std::make_tuple(settings.value(QStringLiteral("url")).trimmed(),
                               settings.getInteger(QStringLiteral("port"), 21),
                               settings.getInteger(QStringLiteral("Protocol"), 0));
    };
    if (server(before) == server(after))
        return;
    after.remove(QStringLiteral("RenameMode"));
    after.remove(QStringLiteral("PartialUploads"));
}

} // namespace loftwing::projectfields
