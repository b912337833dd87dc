#pragma once

#include <QString>

#include <functional>

namespace loftwing {

class AbortFlag;
class SettingsStore;

// Plays a wave file without waiting for it: the call returns at once, also when the sound device
// is busy or missing. A file that cannot be played is skipped without a report.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString &file) = 0;
};

// The error and success sounds of the program. The program logic calls playErrorSound() and
// playSuccessSound(); the window program gives them a player, the command-line program none, so there
// they stay silent.
//
// The two file paths start as "fehler.wav" and "ok.wav" in the program folder; an empty path
// means no sound. loadSoundFiles() replaces them by the user's choice from the settings.
class Sounds
{
public:
    explicit Sounds(const AbortFlag &abortFlag);

    SoundPlayer *player() const { return m_player; }
    // The player is not owned; nullptr silences both sounds.
    void setPlayer(SoundPlayer *player) { m_player = player; }

    // Where the sounds learn whether the session log is muted and whether the program is
    // closing: the error sound keeps quiet while the log is muted, both while the program closes.
    void setLogMutedCheck(std::function<bool()> check) { m_logMuted = std::move(check); }
    void setTerminatingCheck(std::function<bool()> check) { m_terminating = std::move(check); }

    QString errorSoundFile() const { return m_errorSoundFile; }
    QString okSoundFile() const { return m_okSoundFile; }
    void setErrorSoundFile(const QString &file) { m_errorSoundFile = file; }
    void setOkSoundFile(const QString &file) { m_okSoundFile = file; }

    // Plays the error sound, unless the log is muted, the program is closing or the abort flag
    // is set, and only when its file exists.
    void playErrorSound();
    // Plays the success sound, unless the program is closing or the abort flag is set, and only
    // when its file exists.
    void playSuccessSound();

    // Takes the stored choice of the sound dialog: each path becomes the stored file when its
    // box is ticked, else empty. Without stored settings the paths stay as they are.
    void loadSoundFiles(SettingsStore &store);

private:
    bool silenced() const;
    void playIfPresent(const QString &file);

    const AbortFlag &m_abortFlag;
    SoundPlayer *m_player = nullptr;
    std::function<bool()> m_logMuted;
    std::function<bool()> m_terminating;
    QString m_errorSoundFile;
    QString m_okSoundFile;
};

} // namespace loftwing
