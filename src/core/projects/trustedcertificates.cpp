#include "core/projects/trustedcertificates.h"

#include "core/base/commatext.h"
#include "core/ftp/ftptls.h"
#include "core/projects/projectlock.h"
#include "core/projects/projectsettings.h"
#include "core/projects/projectstore.h"

namespace loftwing::trustedcertificates {

namespace {

const QString kSettingName = QStringLiteral("TrustedCerts");

} // namespace

QStringList read(const ProjectSettings &settings)
{
    return commatext::split(settings.value(kSettingName));
}

bool add(ProjectSettings &settings, const QString &fingerprint)
{
    QStringList fingerprints = read(settings);
    if (fingerprint.trimmed().isEmpty() || ftp::fingerprintListed(fingerprints, fingerprint))
        return false;
    fingerprints.append(fingerprint.trimmed());
    settings.setString(kSettingName, commatext::join(fingerprints));
    return true;
}

QString store(SettingsStore &settingsStore, const QString &projectName, const QString &fingerprint)
{
    const ProjectLock lock(projectName);
    if (!lock.isLocked())
        return lock.busyMessage();
    ProjectStore store(settingsStore);
    ProjectStore::SettingsRead read = store.readSettings(projectName);
    if (read.status != ProjectContainer::Status::Ok)
        return QStringLiteral("Die Projektdatei ") + projectName + QStringLiteral(" konnte nicht gelesen werden");
    // A password the keyring could not give would be taken for an empty one and removed there.
    if (!read.keyringProblem.isEmpty())
        return read.keyringProblem;
    ProjectSettings &settings = read.settings;
    if (!add(settings, fingerprint))
        return {};
    QString error;
    if (!store.writeSettings(projectName, settings, &error))
        return QStringLiteral("Die Projektdatei ") + projectName + QStringLiteral(" konnte nicht gespeichert werden: ")
               + error;
    return {};
}

} // namespace loftwing::trustedcertificates
