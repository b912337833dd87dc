/*
 * Copies the system-wide settings key into the user's store on the first start, and finds the
 * system file by searching the XDG config folders in order.
 */
#include "core/base/settingsmigration.h"

#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"

#include <QDir>
#include <QFileInfo>

namespace loftwing {

bool migrateSystemSettings(SettingsStore &userSettings, const QString &systemSettingsFile)
{
    const QString version = QStringLiteral("Version");
    // An existing Version of any type ends this here, so nothing is copied twice.
    if (userSettings.valueExists(settingskeys::Base, version))
        return false;
    bool copied = false;
    if (!systemSettingsFile.isEmpty() && QFileInfo::exists(systemSettingsFile)) {
        const SettingsStore systemSettings(systemSettingsFile);
        if (systemSettings.keyExists(settingskeys::Base))
            copied = userSettings.importKey(systemSettings.exportKey(settingskeys::Base));
    }
    // Written even when nothing was copied or the import failed, so no later start tries again.
    userSettings.writeString(settingskeys::Base, version, QStringLiteral("1.5"));
    return copied;
}

QString systemSettingsFile()
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString file = QDir(dir).filePath(QStringLiteral("Loftwing/Loftwing.reg"));
        if (QFileInfo::exists(file))
            return file;
    }
    return {};
}

} // namespace loftwing
