#pragma once

#include <QLockFile>
#include <QString>

namespace loftwing {

// Keeps two processes (the window program and the command-line program) from running or saving
// the same project at once: a lock file in the project folder, held while the object lives.
// A lock left by a process that died is taken over.
class ProjectLock
{
public:
    explicit ProjectLock(const QString &projectName, int waitMilliseconds = 2000);

    bool isLocked() const { return m_locked; }
    // The German message for a project that another process holds.
    QString busyMessage() const;

private:
    QString m_projectName;
    QLockFile m_lock;
    bool m_locked = false;
};

} // namespace loftwing
