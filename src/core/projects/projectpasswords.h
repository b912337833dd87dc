#pragma once

#include <QString>
#include <QStringList>

namespace loftwing {

class ProjectSettings;
class SettingsStore;

// Where a project's passwords (server "pw", proxy "proxyPw", dial-up "connPW") are kept. In
// memory a project's settings hold them scrambled by PasswordProtection, the form the project
// file keeps without a keyring. With a keyring attached to the settings store, the file keeps
// these fields empty and the keyring keeps each password under entryName(). Empty is the form
// every earlier version of the program reads as "no password", so an older program sees a
// project without passwords rather than a garbled one. A field that holds a password in a file
// (a project saved without a keyring, or by an earlier version) is read from there and moves
// into the keyring at the project's next save.
class ProjectPasswords
{
public:
    explicit ProjectPasswords(SettingsStore &settings);

    // "pw", "proxyPw", "connPW".
    static const QStringList &keys();
    // The keyring's name of a password: "<project>/<key>@<program folder>". A project name holds
    // no "/", and the program folder keeps the entries of two program folders apart.
    static QString entryName(const QString &project, const QString &key);
    // The log line of a program that found no keyring.
    static QString noKeyringNotice();

    bool usesKeyring() const;

    struct Filled
    {
        QStringList keys; // the fields filled from the keyring
        QString problem;  // German: what the keyring answered instead of a password
    };
    // Puts the passwords the keyring keeps for the project into the empty fields of settings.
    Filled fillFromKeyring(const QString &project, ProjectSettings &settings) const;

    // The settings as the project file keeps them. With a keyring every password moves there
    // (its field emptied), and the entry of an empty field is removed; a password the keyring
    // refuses stays in the file and problem says why. Without a keyring the settings as given.
    ProjectSettings fileForm(const QString &project, const ProjectSettings &settings, QString *problem) const;

    // The keyring entries follow a project that is copied (a rename is a copy and a removal) or
    // removed. Without a keyring there is nothing to do. False with problem set when the keyring
    // refused.
    bool copy(const QString &from, const QString &to, QString *problem) const;
    bool remove(const QString &project, QString *problem) const;

private:
    SettingsStore &m_settings;
};

} // namespace loftwing
