/*
 * Builds the German notice about a settings file that could not be read, with both paths in native
 * separators.
 */
#include "core/base/settingsnotice.h"

#include "core/base/settingsstore.h"

#include <QDir>

namespace loftwing {

QString brokenSettingsNotice(const SettingsStore &store)
{
    // Only the Broken state gives a notice; Missing and Loaded give an empty string.
    if (store.loadState() != SettingsStore::LoadState::Broken)
        return {};
    return QStringLiteral("Die Einstellungsdatei %1 war beschädigt und konnte nicht gelesen werden.\n"
                          "Sie wurde als %2 aufbewahrt; das Programm startet mit den "
                          "Grundeinstellungen.")
        .arg(QDir::toNativeSeparators(store.filePath()), QDir::toNativeSeparators(store.brokenFileKeptAs()));
}

} // namespace loftwing
