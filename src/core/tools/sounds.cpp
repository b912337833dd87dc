/*
 * Decides whether the error or success sound plays and hands the file to the optional player; both
 * checks share silenced(), and loadSoundFiles() swaps the default paths for the stored choice.
 */
#include "core/tools/sounds.h"

#include "core/base/abortflag.h"
#include "core/tools/soundsettings.h"

#include <QFileInfo>

namespace loftwing {

Sounds::Sounds(const AbortFlag &abortFlag)
    : m_abortFlag(abortFlag),
      m_errorSoundFile(SoundSettings::defaultErrorFile()),
      m_okSoundFile(SoundSettings::defaultOkFile())
{
}

bool Sounds::silenced() const
{
    return m_abortFlag.isSet() || (m_terminating && m_terminating());
}

void Sounds::playIfPresent(const QString &file)
{
    // No player, an empty path or a path that is not a regular file plays nothing.
    if (m_player == nullptr || file.isEmpty() || !QFileInfo(file).isFile())
        return;
    m_player->play(file);
}

void Sounds::playErrorSound()
{
    if (silenced() || (m_logMuted && m_logMuted()))
        return;
    playIfPresent(m_errorSoundFile);
}

void Sounds::playSuccessSound()
{
    if (silenced())
        return;
    playIfPresent(m_okSoundFile);
}

void Sounds::loadSoundFiles(SettingsStore &store)
{
    const SoundSettings settings(store);
    if (!settings.exists())
        return;
    const SoundChoice choice = settings.read();
    // An unticked box stores its file but empties the path here, which silences that sound.
    m_errorSoundFile = choice.errorOn ? choice.errorFile : QString();
    m_okSoundFile = choice.okOn ? choice.okFile : QString();
}

} // namespace loftwing
