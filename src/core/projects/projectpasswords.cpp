#include "core/projects/projectpasswords.h"

#include "core/base/programfolders.h"
#include "core/base/secretstore.h"
#include "core/base/settingsstore.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectsettings.h"

namespace loftwing {

namespace {

void addProblem(QString *problem, const QString &text)
{
    if (problem && !text.isEmpty() && !problem->contains(text))
        *problem += (problem->isEmpty() ? QString() : QStringLiteral("\n")) + text;
}

} // namespace

ProjectPasswords::ProjectPasswords(SettingsStore &settings) : m_settings(settings)
{
}

const QStringList &ProjectPasswords::keys()
{
    static const QStringList keys = {QStringLiteral("pw"), QStringLiteral("proxyPw"), QStringLiteral("connPW")};
    return keys;
}

QString ProjectPasswords::entryName(const QString &project, const QString &key)
{
    return project + QLatin1Char('/') + key + QLatin1Char('@') + ProgramFolders::programFolder();
}

QString ProjectPasswords::noKeyringNotice()
{
    return QStringLiteral("+ Kein Schlüsselbund erreichbar: Kennwörter bleiben in der Projektdatei");
}

bool ProjectPasswords::usesKeyring() const
{
    return m_settings.keyring() != nullptr;
}

ProjectPasswords::Filled ProjectPasswords::fillFromKeyring(const QString &project, ProjectSettings &settings) const
{
    Filled filled;
    SecretStore *keyring = m_settings.keyring();
    if (!keyring)
        return filled;
    const PasswordProtection protection = PasswordProtection::fromSettings(m_settings);
    for (const QString &key : keys()) {
        if (!settings.value(key).isEmpty())
            continue;
        const SecretStore::Lookup found = keyring->read(entryName(project, key));
        if (found.status == SecretStore::Lookup::Status::Failed) {
            addProblem(&filled.problem, QStringLiteral("Das Kennwort %1 des Projekts %2 konnte nicht aus dem "
                                                       "Schlüsselbund gelesen werden: %3")
                                            .arg(key, project, found.error));
        } else if (found.status == SecretStore::Lookup::Status::Found && !found.secret.isEmpty()) {
            settings.setString(key, protection.protect(found.secret));
            filled.keys.append(key);
        }
    }
    return filled;
}

ProjectSettings ProjectPasswords::fileForm(const QString &project, const ProjectSettings &settings,
                                           QString *problem) const
{
    SecretStore *keyring = m_settings.keyring();
    if (!keyring)
        return settings;
    const PasswordProtection protection = PasswordProtection::fromSettings(m_settings);
    ProjectSettings stored = settings;
    for (const QString &key : keys()) {
        const QString scrambled = settings.value(key);
        const QString password = scrambled.isEmpty() ? QString() : protection.reveal(scrambled);
        QString error;
        if (password.isEmpty()) {
            if (!keyring->remove(entryName(project, key), &error))
                addProblem(problem, QStringLiteral("Das Kennwort %1 des Projekts %2 konnte nicht aus dem "
                                                   "Schlüsselbund entfernt werden: %3")
                                        .arg(key, project, error));
        } else if (keyring->write(entryName(project, key), password, &error)) {
            stored.setString(key, QString());
        } else {
            addProblem(problem, QStringLiteral("Das Kennwort %1 des Projekts %2 bleibt in der Projektdatei, "
                                               "der Schlüsselbund nahm es nicht an: %3")
                                    .arg(key, project, error));
        }
    }
    return stored;
}

bool ProjectPasswords::copy(const QString &from, const QString &to, QString *problem) const
{
    SecretStore *keyring = m_settings.keyring();
    if (!keyring)
        return true;
    bool ok = true;
    for (const QString &key : keys()) {
        const SecretStore::Lookup found = keyring->read(entryName(from, key));
        QString error;
        if (found.status == SecretStore::Lookup::Status::Failed)
            error = found.error;
        else if (found.status == SecretStore::Lookup::Status::Found)
            keyring->write(entryName(to, key), found.secret, &error);
        else
            keyring->remove(entryName(to, key), &error);
        if (!error.isEmpty()) {
            ok = false;
            addProblem(problem, QStringLiteral("Das Kennwort %1 des Projekts %2 konnte im Schlüsselbund nicht für "
                                               "%3 übernommen werden: %4")
                                    .arg(key, from, to, error));
        }
    }
    return ok;
}

bool ProjectPasswords::remove(const QString &project, QString *problem) const
{
    SecretStore *keyring = m_settings.keyring();
    if (!keyring)
        return true;
    bool ok = true;
    for (const QString &key : keys()) {
        QString error;
        if (!keyring->remove(entryName(project, key), &error)) {
            ok = false;
            addProblem(problem, QStringLiteral("Das Kennwort %1 des Projekts %2 konnte nicht aus dem "
                                               "Schlüsselbund entfernt werden: %3")
                                    .arg(key, project, error));
        }
    }
    return ok;
}

} // namespace loftwing
