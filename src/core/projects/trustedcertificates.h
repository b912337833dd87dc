#pragma once

#include <QString>
#include <QStringList>

namespace loftwing {

class ProjectSettings;
class SettingsStore;

// The server certificates a project trusts although they could not be verified: their SHA-256
// fingerprints ("AB:CD:...") in the project setting "TrustedCerts", as a comma text.
namespace trustedcertificates {

QStringList read(const ProjectSettings &settings);
// Adds the fingerprint unless it is listed already; true when the settings changed.
bool add(ProjectSettings &settings, const QString &fingerprint);
// Adds the fingerprint to the stored settings of the named project, under the project's lock.
// Empty on success, else the German reason.
QString store(SettingsStore &settingsStore, const QString &projectName, const QString &fingerprint);

} // namespace trustedcertificates
} // namespace loftwing
