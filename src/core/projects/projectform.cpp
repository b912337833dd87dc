#include "core/projects/projectform.h"

#include "core/projects/passwordprotection.h"
#include "core/projects/projectfieldcorrections.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectsettings.h"

#include <QDir>

#include <algorithm>
#include <QFileInfo>

namespace loftwing {

namespace connectiontypes {

QStringList captions()
{
    return {QStringLiteral("Direkt"),  QStringLiteral("Direkt passiv"), QStringLiteral("Proxy"),
            QStringLiteral("Socks 4"), QStringLiteral("Socks 4a"),      QStringLiteral("Socks 5"),
            QStringLiteral("Socks 5 ohne Useranmeldung")};
}

int indexOf(int storedType)
{
    const int index = storedType > 2 ? storedType - 1 : storedType;
    return index >= 0 && index < captions().size() ? index : 1;
}

int storedType(int index)
{
    return index > 2 ? index + 1 : index;
}

} // namespace connectiontypes

namespace {

QString folderWithSlash(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

ProjectForm ProjectForm::read(const ProjectSettings &settings, const PasswordProtection &protection)
{
    ProjectForm form;
    form.root = folderWithSlash(settings.getString(QStringLiteral("root")));
    form.checkAfterLoading = settings.getBool(QStringLiteral("cbPruefen"), true);
    form.autoDeleteLost = settings.getBool(QStringLiteral("AutodelLost"), true);
    form.hostFileSize = settings.getBool(QStringLiteral("HostFileSize"), false);
    form.noTempFiles = settings.getBool(QStringLiteral("cbNoTemp"), false);
    form.deleteBefore = settings.getBool(QStringLiteral("DeleteBefore"), false);
    form.asciiExtensions = settings.getString(QStringLiteral("transAscii"), QStringLiteral("pl;cgi;pm;dat"));

    form.protocol = serverProtocolOf(settings.getInteger(QStringLiteral("Protocol"), 0));
    form.keyFile = settings.getString(QStringLiteral("SshKeyFile"));
    form.host = settings.getString(QStringLiteral("url"));
    form.user = settings.getString(QStringLiteral("user"));
    form.password = protection.reveal(settings.value(QStringLiteral("pw")));
    form.serverFolder = settings.getString(QStringLiteral("dir"));
    form.connectionIndex = connectiontypes::indexOf(int(settings.getInteger(QStringLiteral("usever"), 1)));
    const qint64 ssl = settings.getInteger(QStringLiteral("SSLType"), 0);
    form.sslType = ssl >= 0 && ssl <= 3 ? int(ssl) : 0;
    form.port = int(settings.getInteger(QStringLiteral("port"), 21));
    form.timeout = int(settings.getInteger(QStringLiteral("timeout"), 60));
    form.listAll = settings.getBool(QStringLiteral("lista"), false);
    form.keepAlive = settings.getBool(QStringLiteral("noop"), true);
    form.proxy = settings.getString(QStringLiteral("proxy"));
    form.proxyPort = settings.getString(QStringLiteral("proxyPO"), QStringLiteral("21"));
    form.proxyUser = settings.getString(QStringLiteral("proxyUN"));
    form.proxyPassword = protection.reveal(settings.value(QStringLiteral("proxyPw")));

    form.noModem = !settings.getBool(QStringLiteral("usedun"), true);
    form.dialUpEntry = settings.getString(QStringLiteral("dun"), QStringLiteral("asfasf"));
    form.dialUpUser = settings.getString(QStringLiteral("connUser"));
    form.dialUpPassword = protection.reveal(settings.value(QStringLiteral("connPW")));
    form.dialPause = std::clamp(int(settings.getInteger(QStringLiteral("dpause"), 3)), 0, 30);
    form.hangUpAtEnd = settings.getBool(QStringLiteral("adis"), false);

    form.changeFolderAttribute = settings.getBool(QStringLiteral("cbFattr"), false);
    form.folderAttribute = settings.getString(QStringLiteral("FAttr"), QStringLiteral("705"));
    const QString rows = settings.value(QStringLiteral("lvattr"));
    form.attributeRows = rows.isEmpty() ? attributerules::defaultRows() : attributerules::readRows(rows);
    form.portStart = int(settings.getInteger(QStringLiteral("PortStart"), 0));
    form.portEnd = int(settings.getInteger(QStringLiteral("PortEnd"), 0));
    form.bandLimit = fieldcorrections::bandLimit(int(settings.getInteger(QStringLiteral("BandLimit"), 0)));
    form.parallelTransfers = projectfields::parallelTransfers(settings.getInteger(QStringLiteral("parallel"), 1));
    return form;
}

void ProjectForm::write(ProjectSettings &settings, const PasswordProtection &protection) const
{
    const auto text = [&settings](const char *key, const QString &value) {
        settings.setString(QLatin1String(key), value.trimmed());
    };
    const auto secret = [&settings, &protection](const char *key, const QString &value) {
        settings.setString(QLatin1String(key), protection.protect(value.trimmed()));
    };
    const ProjectSettings before = settings;
    text("url", host);
    text("user", user);
    secret("pw", password);
    settings.setInteger(QStringLiteral("port"), port);
    settings.setInteger(QStringLiteral("timeout"), timeout);
    text("dir", serverFolder);
    text("root", root);
    settings.setInteger(QStringLiteral("usever"), connectiontypes::storedType(connectionIndex));
    settings.setBool(QStringLiteral("passiv"), false);
    settings.setInteger(QStringLiteral("SSLType"), sslType);
    text("proxy", proxy);
    text("proxyPO", proxyPort);
    text("proxyUN", proxyUser);
    secret("proxyPw", proxyPassword);
    settings.setInteger(QStringLiteral("PortStart"), portStart);
    settings.setInteger(QStringLiteral("PortEnd"), portEnd);
    settings.setInteger(QStringLiteral("BandLimit"), fieldcorrections::bandLimit(bandLimit));
    settings.setInteger(QStringLiteral("parallel"), projectfields::parallelTransfers(parallelTransfers));
    settings.setBool(QStringLiteral("noop"), keepAlive);
    settings.setBool(QStringLiteral("lista"), listAll);
    settings.setBool(QStringLiteral("HostFileSize"), hostFileSize);
    settings.setBool(QStringLiteral("DeleteBefore"), deleteBefore);
    settings.setBool(QStringLiteral("cbNoTemp"), noTempFiles);
    settings.setBool(QStringLiteral("cbPruefen"), checkAfterLoading);
    settings.setBool(QStringLiteral("AutodelLost"), autoDeleteLost);
    text("transAscii", asciiExtensions);
    text("FAttr", folderAttribute);
    settings.setBool(QStringLiteral("cbFattr"), changeFolderAttribute);
    settings.setString(QStringLiteral("lvattr"), attributerules::writeRows(attributeRows));
    settings.setString(QStringLiteral("EAttr"), attributerules::writeCheckedRules(attributeRows));
    settings.setBool(QStringLiteral("usedun"), !noModem);
    text("dun", dialUpEntry);
    text("connUser", dialUpUser);
    secret("connPW", dialUpPassword);
    settings.setBool(QStringLiteral("adis"), hangUpAtEnd);
    settings.setInteger(QStringLiteral("dpause"), dialPause);
    if (protocol != ServerProtocol::Ftp || settings.contains(QStringLiteral("Protocol")))
        settings.setInteger(QStringLiteral("Protocol"), static_cast<int>(protocol));
    if (!keyFile.trimmed().isEmpty() || settings.contains(QStringLiteral("SshKeyFile")))
        text("SshKeyFile", keyFile);
    projectfields::forgetServerFindingsOnNewServer(before, settings);
}

} // namespace loftwing
