#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace loftwing {

// The name the window program holds its single instance under: one per data folder, so that
// two separate set-ups (a portable one, another LOFTWING_HOME) do not stand in each other's way.
QString windowProgramInstance(const QString &programFolder);

// Keeps the program to one instance per user. The first instance listens on a local socket
// named after the instance name and the user id; a later start connects to it, asks it to bring
// its window forward, and exits.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &instanceName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first instance and now listens; false when another
    // instance runs (it has been asked to restore its window).
    bool claim();

    QString socketName() const { return m_socketName; }

    // Gives the name up, so that a new start of the program (a restart) becomes the instance.
    void release();
    // Whether an instance of that name runs for this user; asks it nothing.
    static bool isRunning(const QString &instanceName);

signals:
    // Another start asked this instance to bring its window forward.
    void restoreRequested();

private:
    bool askRunningInstanceToRestore();

    QString m_socketName;
    QLocalServer *m_server = nullptr;
};

} // namespace loftwing
