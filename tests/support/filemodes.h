#pragma once

#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

namespace loftwing::test {

// Sets the process umask for the life of the object; child processes started meanwhile inherit
// it. The previous umask comes back afterwards.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

// The permission bits of a file or folder (not following a link); -1 when it is missing.
int modeOf(const QString &path);
// Sets the permission bits; false when that fails.
bool setMode(const QString &path, mode_t mode);
// Every file and folder below folder (not folder itself) whose mode is not 0600 for a file or
// 0700 for a folder, as "relative/path 0644" lines; names in skip are left out.
QString entriesThatAreNotPrivate(const QString &folder, const QStringList &skip = {});
// Sets every folder below folder to 0755 and every file to 0644, as an earlier version left
// them.
void loosenEverythingBelow(const QString &folder);

} // namespace loftwing::test
