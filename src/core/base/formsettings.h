#pragma once

#include <QString>

namespace loftwing {

class SettingsStore;

// The settings of one window under "Forms\<window>": string values named after component and
// property. Booleans are written "True"/"False" and read as true when they equal "true" in any
// letter case; any other text reads false, and an empty or missing value gives the default.
class FormSettings
{
public:
    FormSettings(SettingsStore &store, const QString &formName);

    QString key() const { return m_key; }

    bool readBool(const QString &name, bool fallback) const;
    // The text; fallback when empty or missing.
    QString readString(const QString &name, const QString &fallback = {}) const;
    // A decimal number written in the user's locale: "," is read as ".". Fallback when the text
    // does not parse.
    double readDecimal(const QString &name, double fallback) const;

    bool writeBool(const QString &name, bool value);
    bool writeString(const QString &name, const QString &value);
    bool writeDecimal(const QString &name, double value);

private:
    SettingsStore &m_store;
    QString m_key;
};

// The boolean rule on its own: "true" in any letter case is true, other text false, empty
// gives the fallback.
bool settingsBool(const QString &text, bool fallback);

} // namespace loftwing
