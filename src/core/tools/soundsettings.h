#pragma once

#include <QString>

namespace loftwing {

class SettingsStore;

// What the user chose in the sound dialog: a file for failures and one for success, and whether
// each of them is played.
struct SoundChoice
{
    QString errorFile;    // "Edit1_Text"
    bool errorOn = false; // "acCheckGroupBoxError_Checked"
    QString okFile;       // "Edit2_Text"
    bool okOn = false;    // "acCheckGroupBoxOk_Checked"

    bool operator==(const SoundChoice &) const = default;
};

// The stored sound choice under "Forms\FormSound". The ticks are written "True"/"False" and read
// as set only when they say "true" in any letter case; a missing value reads as an empty file name
// and an unticked box.
class SoundSettings
{
public:
    explicit SoundSettings(SettingsStore &store);

    // "Software\Orvanta\Loftwing\Forms\FormSound".
    static QString key();
    // The sounds the program ships, in the program folder: "fehler.wav" and "ok.wav".
    static QString defaultErrorFile();
    static QString defaultOkFile();

    // Whether anything was ever stored; without it the program keeps its default sounds.
    bool exists() const;
    SoundChoice read() const;
    // Writes all four values in one update of the settings file.
    bool write(const SoundChoice &choice);

private:
    SettingsStore &m_store;
};

} // namespace loftwing
