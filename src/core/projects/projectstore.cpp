#include "core/projects/projectstore.h"

#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/projects/projectpasswords.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace loftwing {

ProjectStore::ProjectStore(SettingsStore &settings) : m_settings(settings)
{
}

QStringList ProjectStore::names() const
{
    QStringList names = m_settings.valueNames(settingskeys::Projects);
    names.removeAll(QString());
    std::sort(names.begin(), names.end(),
              [](const QString &left, const QString &right) { return left.compare(right, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList ProjectStore::autorunNames() const
{
    QStringList ticked;
    for (const QString &name : names()) {
        if (m_settings.readString(settingskeys::Projects, name).compare(QLatin1String("true"), Qt::CaseInsensitive)
            == 0)
            ticked.append(name);
    }
    return ticked;
}

std::optional<QString> ProjectStore::indexName(const QString &name) const
{
    for (const QString &candidate : m_settings.valueNames(settingskeys::Projects)) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return std::nullopt;
}

QString ProjectStore::settingsFile(const QString &name)
{
    return ProgramFolders::projectFolder(name) + QStringLiteral("Projekt.zip");
}

QString ProjectStore::listFile(const QString &name)
{
    return ProgramFolders::projectFolder(name) + QStringLiteral("Dateien.zip");
}

QString ProjectStore::digestsFile(const QString &name)
{
    return ProgramFolders::projectFolder(name) + QStringLiteral("Inhalte.dat");
}

ProjectContainer::ReadResult ProjectStore::readSettingsContainer(const QString &name) const
{
    return ProjectContainer::read(settingsFile(name), name);
}

ProjectStore::SettingsRead ProjectStore::readSettings(const QString &name) const
{
    SettingsRead read;
    const ProjectContainer::ReadResult container = readSettingsContainer(name);
    read.status = container.status;
    if (container.status != ProjectContainer::Status::Ok)
        return read;
    read.settings = ProjectSettings::fromBytes(container.data);
    ProjectPasswords::Filled filled = ProjectPasswords(m_settings).fillFromKeyring(name, read.settings);
    read.keyringPasswords = std::move(filled.keys);
    read.keyringProblem = std::move(filled.problem);
    return read;
}

bool ProjectStore::writeSettings(const QString &name, const ProjectSettings &settings, QString *error,
                                 QString *keyringProblem)
{
    QString problem;
    const ProjectSettings stored = ProjectPasswords(m_settings).fileForm(name, settings, &problem);
    if (keyringProblem)
        *keyringProblem = problem;
    return ProjectContainer::write(settingsFile(name), name, stored.toBytes(), error);
}

ProjectContainer::ReadResult ProjectStore::readListContainer(const QString &name) const
{
    return ProjectContainer::read(listFile(name), name);
}

bool ProjectStore::writeList(const QString &name, const QByteArray &stream, QString *error)
{
    return ProjectContainer::write(listFile(name), name, stream, error);
}

void ProjectStore::removeList(const QString &name)
{
    QFile::remove(listFile(name));
    QFile::remove(digestsFile(name));
}

bool ProjectStore::create(const QString &name, const ProjectSettings &settings, QString *error,
                          QString *keyringProblem)
{
    if (!privatefiles::ensureFolder(ProgramFolders::projectFolder(name))) {
        if (error)
            *error = QStringLiteral("Der Projektordner %1 konnte nicht angelegt werden")
                         .arg(QDir::toNativeSeparators(ProgramFolders::projectFolder(name)));
        return false;
    }
    if (!writeSettings(name, settings, error, keyringProblem))
        return false;
    setAutorun(name, false);
    return true;
}

void ProjectStore::setAutorun(const QString &name, bool autorun)
{
    m_settings.writeString(settingskeys::Projects, name, autorun ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace loftwing
