#include "core/projects/projectlock.h"

#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"

namespace loftwing {

ProjectLock::ProjectLock(const QString &projectName, int waitMilliseconds)
    : m_projectName(projectName), m_lock(ProgramFolders::projectFolder(projectName) + QStringLiteral("Projekt.lock"))
{
    privatefiles::ensureFolder(ProgramFolders::projectFolder(projectName));
    m_lock.setStaleLockTime(0);
    m_locked = m_lock.tryLock(waitMilliseconds);
    // QLockFile creates it as the umask allows.
    if (m_locked)
        privatefiles::restrictFile(m_lock.fileName());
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
