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
    // Whether a lock this process holds already counts as taken: Join for a small write inside
    // work that holds the project (the upload storing what it learnt of the server while the
    // automatic run holds the project); the lock file stays until its first holder ends.
    enum class OwnLock { Refuse, Join };

    explicit ProjectLock(const QString &projectName, int waitMilliseconds = 2000, OwnLock own = OwnLock::Refuse);
    ~ProjectLock();
    ProjectLock(const ProjectLock &) = delete;
    ProjectLock &operator=(const ProjectLock &) = delete;

    bool isLocked() const { return m_locked; }
    // The German message for a project that another process holds.
    QString busyMessage() const;

private:
    QString m_projectName;
    QLockFile m_lock;
    bool m_locked = false;
    bool m_joined = false; // joined a lock this process held: m_lock was not taken
};

} // namespace loftwing
