#pragma once

#include <QString>

namespace loftwing {

// The visual design: a ".ssk" file holds a Qt style sheet that is applied to the whole
// application while the design is switched on.
class SkinEngine
{
public:
    // Loads the file; false (and nothing changes) when it cannot be read.
    bool load(const QString &skinFile);
    QString skinFile() const { return m_file; }
    bool isLoaded() const { return !m_file.isEmpty(); }

    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The skin file to use at start: the stored one if it exists, else "default.ssk" in the
    // skins folder if that exists, else none.
    static QString startSkinFile(const QString &storedSkinFile, const QString &skinsFolder);

private:
    void apply();

    QString m_file;
    QString m_styleSheet;
    bool m_active = false;
};

} // namespace loftwing
