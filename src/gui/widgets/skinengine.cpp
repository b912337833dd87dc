/*
 * Holds one loaded style sheet and applies it to the whole application or clears it, depending on
 * the active flag; load and setActive both reapply at once.
 */
#include "gui/widgets/skinengine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace loftwing {

bool SkinEngine::load(const QString &skinFile)
{
    QFile file(skinFile);
    // A failed open leaves the previous file, sheet and application style as they were.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    m_styleSheet = QString::fromUtf8(file.readAll());
    m_file = skinFile;
    apply();
    return true;
}

void SkinEngine::setActive(bool active)
{
    // The design cannot be switched on before a file has been loaded.
    m_active = active && isLoaded();
    apply();
}

void SkinEngine::apply()
{
    // Inactive sets an empty sheet, which removes the design from the application.
    qApp->setStyleSheet(m_active ? m_styleSheet : QString());
}

QString SkinEngine::startSkinFile(const QString &storedSkinFile, const QString &skinsFolder)
{
    if (!storedSkinFile.isEmpty() && QFileInfo::exists(storedSkinFile))
        return storedSkinFile;
    const QString fallback = QDir(skinsFolder).filePath(QStringLiteral("default.ssk"));
    // Empty when neither file exists.
    return QFileInfo::exists(fallback) ? fallback : QString();
}

} // namespace loftwing
