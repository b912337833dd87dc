#pragma once

#include "core/projects/projectcontainer.h"
#include "core/projects/projectsettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace loftwing {

class SettingsStore;

// Where projects live: the project index in the settings store and, per project, a folder below
// the configuration folder with "Projekt.zip" (settings), "Dateien.zip" (file list) and
// "Inhalte.dat" (the content digests of the list's files).
class ProjectStore
{
public:
    explicit ProjectStore(SettingsStore &settings);

    // The names of the index, sorted ignoring case.
    QStringList names() const;
    // The names ticked for automatic runs (value "true" in any case).
    QStringList autorunNames() const;
    // The name as the index spells it, when it holds one that equals name ignoring case.
    std::optional<QString> indexName(const QString &name) const;
    bool exists(const QString &name) const { return indexName(name).has_value(); }

    static QString settingsFile(const QString &name);
    static QString listFile(const QString &name);
    // The content digests of the list's files, beside the list ("Inhalte.dat").
    static QString digestsFile(const QString &name);

    ProjectContainer::ReadResult readSettingsContainer(const QString &name) const;
    bool writeSettings(const QString &name, const ProjectSettings &settings, QString *error = nullptr);
    ProjectContainer::ReadResult readListContainer(const QString &name) const;
    bool writeList(const QString &name, const QByteArray &stream, QString *error = nullptr);
    // Removes the stored list and the digests beside it.
    static void removeList(const QString &name);

    // Enters a new project in the index (not ticked for automatic runs), creates its folder
    // and writes its settings.
    bool create(const QString &name, const ProjectSettings &settings, QString *error = nullptr);
    void setAutorun(const QString &name, bool autorun);

private:
    SettingsStore &m_settings;
};

} // namespace loftwing
