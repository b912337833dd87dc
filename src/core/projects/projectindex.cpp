#include "core/projects/projectindex.h"

#include "core/shell/settingskeys.h"
#include "core/shell/settingsstore.h"

#include <algorithm>

namespace loftwing {

ProjectIndex::ProjectIndex(SettingsStore &store) : m_store(store)
{
}

QStringList ProjectIndex::names() const
{
    QStringList names = m_store.valueNames(settingskeys::Projects);
    names.removeAll(QString());
    std::sort(names.begin(), names.end(), [](const QString &left, const QString &right) {
        return left.compare(right, Qt::CaseInsensitive) < 0;
    });
    return names;
}

} // namespace loftwing
