#pragma once

#include <QString>

namespace loftwing {

class SettingsStore;

// Copies, renames and deletes projects: their value in the project index, their folder and the
// two containers, whose entry name and password are the project name and so must be rewritten
// under a new name, and the passwords the keyring keeps for it. Nothing of the old project is
// removed before the new one is complete.
class ProjectOperations
{
public:
    enum class Outcome {
        Done,
        SameProject, // the new name is the project's own name (in any letter case): nothing to do
        NameTaken,   // another project has the name (in any letter case)
        Failed,      // a container could not be read or written; error() tells which
    };

    explicit ProjectOperations(SettingsStore &settings);

    // Enters the copy in the index (not ticked for automatic runs) and writes both containers
    // of the source under the new name. A missing container is not copied.
    Outcome copy(const QString &from, const QString &to);
    // Writes both containers under the new name, then removes the old project, and enters the
    // new name in the index (not ticked for automatic runs).
    Outcome rename(const QString &from, const QString &to);
    // Removes the project's index value and the files in its folder, then the folder if empty.
    void remove(const QString &name);

    // The German message of the last failure.
    QString error() const { return m_error; }

private:
    Outcome checkTarget(const QString &from, const QString &to) const;
    bool writeContainersUnder(const QString &from, const QString &to);

    SettingsStore &m_settings;
    QString m_error;
};

} // namespace loftwing
