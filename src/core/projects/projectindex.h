#pragma once

#include <QStringList>

namespace loftwing {

class SettingsStore;

// The project index: one value per project under "Projekte", named after the project; its
// text is "true" when the project takes part in automatic runs.
class ProjectIndex
{
public:
    explicit ProjectIndex(SettingsStore &store);

    // The project names, sorted ignoring letter case.
    QStringList names() const;

private:
    SettingsStore &m_store;
};

} // namespace loftwing
