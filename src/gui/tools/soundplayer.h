#pragma once

#include "core/tools/sounds.h"

#include <QAudioDevice>
#include <QHash>
#include <QObject>
#include <QString>

class QSoundEffect;

namespace loftwing {

// Plays the program's sounds with QSoundEffect. Playing only starts the sound: the call returns
// at once and the sound runs on the audio back end's own time. Without an audio output (a server,
// a container, no sound server running) nothing is played and nothing is reported.
//
// One effect is kept per file, so that a sound played again is not read again; they are dropped
// when the default output changes.
class SoundEffectPlayer : public QObject, public SoundPlayer
{
    Q_OBJECT
public:
    explicit SoundEffectPlayer(QObject *parent = nullptr);
    ~SoundEffectPlayer() override;

    void play(const QString &file) override;

    // Whether the system offers an audio output at all.
    static bool hasAudioOutput();
    // The number of files held ready to play.
    int loadedCount() const { return int(m_effects.size()); }

private:
    void dropEffects();
    void dropIdleEffects();

    QAudioDevice m_device;
    QHash<QString, QSoundEffect *> m_effects;
};

} // namespace loftwing
