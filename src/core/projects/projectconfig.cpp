#include "core/projects/projectconfig.h"

#include "core/base/commatext.h"
#include "core/projects/attributerules.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectsettings.h"
#include "core/projects/trustedcertificates.h"

namespace loftwing {

QString normalisedAsciiExtensions(const QString &setting)
{
    QString text = setting.toLower() + QLatin1Char(',');
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    return text;
}

ProjectConfig ProjectConfig::read(ProjectSettings &settings, const PasswordProtection &protection)
{
    const auto text = [&](const char *name, const QString &fallback = {}) {
        return settings.getString(QLatin1String(name), fallback);
    };
    const auto number = [&](const char *name, int fallback) {
        return static_cast<int>(settings.getInteger(QLatin1String(name), fallback));
    };
    const auto flag = [&](const char *name, bool fallback) { return settings.getBool(QLatin1String(name), fallback); };
    const auto secret = [&](const char *name) {
        const QString stored = settings.value(QLatin1String(name));
        return stored.isEmpty() ? QString() : protection.reveal(stored);
    };

    ProjectConfig config;
    config.host = text("url");
    config.user = text("user");
    config.password = secret("pw");
    config.port = number("port", 21);
    config.timeout = number("timeout", 60);
    config.serverFolder = text("dir");
    config.root = text("root");
    config.protocol = serverProtocolOf(settings.getInteger(QStringLiteral("Protocol"), 0));
    config.keyFile = text("SshKeyFile");
    config.connectionType = number("usever", 1);
    config.passive = flag("passiv", false);
    config.sslType = number("SSLType", 0);
    config.proxy = text("proxy");
    config.proxyPort = text("proxyPO");
    config.proxyUser = text("proxyUN");
    config.proxyPassword = secret("proxyPw");
    config.portStart = number("PortStart", 0);
    config.portEnd = number("PortEnd", 0);
    config.bandLimit = number("BandLimit", 0);
    config.parallelTransfers = projectfields::parallelTransfers(settings.getInteger(QStringLiteral("parallel"), 1));
    config.keepAlive = flag("noop", false);
    config.listAll = flag("lista", false);
    config.hostFileSize = flag("HostFileSize", false);
    config.deleteBefore = flag("DeleteBefore", false);
    config.noTempFiles = flag("cbNoTemp", false);
    config.checkAfterLoading = flag("cbPruefen", true);
    config.autoDeleteLost = flag("AutodelLost", false);
    config.asciiExtensions = normalisedAsciiExtensions(text("transAscii"));
    const QString folderAttribute = text("FAttr");
    config.folderAttribute = folderAttribute.size() == 3 ? folderAttribute : QString();
    config.attributeRules = attributerules::readRules(text("EAttr"));
    config.dialUp = flag("usedun", false);
    config.dialUpEntry = text("dun", QStringLiteral("asfasf"));
    config.dialUpUser = text("connUser");
    config.dialUpPassword = secret("connPW");
    config.hangUpAtEnd = flag("adis", false);
    config.dialPause = number("dpause", 3);
    config.excludedFolders = commatext::split(text("exclude"));
    config.excludedNames = commatext::split(text("ExcludeN"));
    if (config.excludedNames.isEmpty())
        config.excludedNames = commatext::split(text("ExcludeName"));
    if (settings.contains(QStringLiteral("ExcludeN"))) {
        // The patterns move to their present name at once, so no later save can lose them.
        settings.setString(QStringLiteral("ExcludeName"), commatext::join(config.excludedNames));
        settings.remove(QStringLiteral("ExcludeN"));
    }
    config.noRootFiles = flag("NoRootFile", false);
    config.trustedFingerprints = trustedcertificates::read(settings);
    config.renameMode = renameModeOf(settings.getInteger(QStringLiteral("RenameMode"), 0));
    config.partialUploads = commatext::split(text("PartialUploads"));
    return config;
}

ServerProtocol serverProtocolOf(qint64 storedProtocol)
{
    return storedProtocol == 1 ? ServerProtocol::Sftp : ServerProtocol::Ftp;
}

RenameMode renameModeOf(qint64 storedMode)
{
    switch (storedMode) {
    case 1: return RenameMode::Replace;
    case 2: return RenameMode::DeleteThenRename;
    case 3: return RenameMode::Direct;
    default: return RenameMode::Unknown;
    }
}

ConnectionKind connectionKindOf(int storedType)
{
    switch (storedType) {
    case 0: return ConnectionKind::Direct;
    case 1: return ConnectionKind::DirectPassive;
    case 4: return ConnectionKind::Socks4;
    case 5: return ConnectionKind::Socks4A;
    case 6: return ConnectionKind::Socks5;
    case 7: return ConnectionKind::Socks5NoAuth;
    default: return ConnectionKind::Proxy;
    }
}

QString ProjectConfig::effectiveProxyPort() const
{
    if (!proxyPort.isEmpty())
        return proxyPort;
    return connectionKindOf(connectionType) == ConnectionKind::Proxy ? QStringLiteral("21") : QStringLiteral("1080");
}

} // namespace loftwing
