#include "core/projects/trustedcertificates.h"

#include "core/base/commatext.h"
#include "core/ftp/ftptls.h"
#include "core/projects/projectsettings.h"
#include "core/projects/storedprojectsettings.h"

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
    return storedprojectsettings::update(settingsStore, projectName,
                                         [&fingerprint](ProjectSettings &settings) { return add(settings, fingerprint); });
}

} // namespace loftwing::trustedcertificates
