#include "core/projects/projectlock.h"

#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace loftwing {

namespace {

// The lock files this process holds.
QMutex heldLocksMutex;
QSet<QString> heldLocks;

} // namespace

ProjectLock::ProjectLock(const QString &projectName, int waitMilliseconds, OwnLock own)
    : m_projectName(projectName), m_lock(ProgramFolders::projectFolder(projectName) + QStringLiteral("Projekt.lock"))
{
    if (own == OwnLock::Join) {
        const QMutexLocker locker(&heldLocksMutex);
        m_joined = heldLocks.contains(m_lock.fileName());
    }
    if (m_joined) {
        m_locked = true;
        return;
    }
    privatefiles::ensureFolder(ProgramFolders::projectFolder(projectName));
    m_lock.setStaleLockTime(0);
    m_locked = m_lock.tryLock(waitMilliseconds);
    if (!m_locked)
        return;
    // QLockFile creates it as the umask allows.
    privatefiles::restrictFile(m_lock.fileName());
    const QMutexLocker locker(&heldLocksMutex);
    heldLocks.insert(m_lock.fileName());
}

ProjectLock::~ProjectLock()
{
    if (!m_locked || m_joined)
        return;
    const QMutexLocker locker(&heldLocksMutex);
    heldLocks.remove(m_lock.fileName());
}

QString ProjectLock::busyMessage() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    QString text = QStringLiteral("Das Projekt %1 wird gerade von einem anderen Programm bearbeitet").arg(m_projectName);
    if (m_lock.getLockInfo(&pid, &host, &application) && pid > 0)
        text += QStringLiteral(" (%1, Prozess %2)").arg(application).arg(pid);
    return text + QLatin1Char('.');
}

} // namespace loftwing
