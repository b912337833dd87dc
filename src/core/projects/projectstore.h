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

    // The container as the file holds it: with a keyring, without the passwords kept there.
    ProjectContainer::ReadResult readSettingsContainer(const QString &name) const;

    struct SettingsRead
    {
        ProjectContainer::Status status = ProjectContainer::Status::Missing;
        // With the passwords of the keyring in their fields, the form the program works with.
        ProjectSettings settings;
        QStringList keyringPasswords; // the fields whose password came from the keyring
        QString keyringProblem;       // German: a password the keyring could not give
    };
    // The project's settings with all its passwords, wherever they are kept (ProjectPasswords).
    SettingsRead readSettings(const QString &name) const;
    // Writes the settings, the passwords where they are kept: with a keyring there, the fields
    // of the file empty (a password the keyring refuses stays in the file, and keyringProblem
    // says why); without one, in the file. The settings must hold every password of the project
    // (as readSettings gives them): an empty field removes the keyring's password.
    bool writeSettings(const QString &name, const ProjectSettings &settings, QString *error = nullptr,
                       QString *keyringProblem = nullptr);
    ProjectContainer::ReadResult readListContainer(const QString &name) const;
    bool writeList(const QString &name, const QByteArray &stream, QString *error = nullptr);
    // Removes the stored list and the digests beside it.
    static void removeList(const QString &name);

    // Enters a new project in the index (not ticked for automatic runs), creates its folder
    // and writes its settings as writeSettings does.
    bool create(const QString &name, const ProjectSettings &settings, QString *error = nullptr,
                QString *keyringProblem = nullptr);
    void setAutorun(const QString &name, bool autorun);

private:
    SettingsStore &m_settings;
};

} // namespace loftwing
