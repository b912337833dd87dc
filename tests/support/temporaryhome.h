#pragma once

#include <QString>
#include <QTemporaryDir>

namespace loftwing::test {

// Points LOFTWING_HOME at a fresh temporary folder for the life of the object, so that a test
// never touches the user's real program folder, and takes DBUS_SESSION_BUS_ADDRESS away, so that
// neither the test nor a program it starts reaches the user's keyring. The previous values come
// back afterwards.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    // The program folder, with a trailing "/".
    QString path() const;
    // A path below the program folder.
    QString file(const QString &relativePath) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
    QByteArray m_previousBus;
    bool m_hadBus = false;
};

} // namespace loftwing::test
