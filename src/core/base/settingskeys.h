#pragma once

#include <QString>

// Key paths of the settings store.
namespace loftwing::settingskeys {

inline const QString Base = QStringLiteral("Software\\Orvanta\\Loftwing");
inline const QString Default = QStringLiteral("Software\\Orvanta\\Loftwing\\Default");
inline const QString Projects = QStringLiteral("Software\\Orvanta\\Loftwing\\Projekte");
inline const QString Forms = QStringLiteral("Software\\Orvanta\\Loftwing\\Forms");
inline const QString MainWindow = QStringLiteral("Software\\Orvanta\\Loftwing\\Forms\\Form1");
// Read by other programs that want to find the installation.
inline const QString Install = QStringLiteral("Software\\Loftwing");

// The settings key of a window: Forms\<name>.
inline QString form(const QString &name)
{
    return Forms + QLatin1Char('\\') + name;
}

} // namespace loftwing::settingskeys
