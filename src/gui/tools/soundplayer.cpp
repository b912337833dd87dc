#include "gui/tools/soundplayer.h"

#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace loftwing {

namespace {

// More files than the two sounds and a few tried in the sound dialog are not kept ready.
constexpr int kMaximumEffects = 4;

} // namespace

SoundEffectPlayer::SoundEffectPlayer(QObject *parent) : QObject(parent)
{
}

SoundEffectPlayer::~SoundEffectPlayer()
{
    dropEffects();
}

bool SoundEffectPlayer::hasAudioOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void SoundEffectPlayer::play(const QString &file)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // QSoundEffect on a missing device would only pretend to play; nothing is set up for it.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    if (device.id() != m_device.id()) {
        dropEffects();
        m_device = device;
    }

    QSoundEffect *effect = m_effects.value(file);
    if (effect == nullptr) {
        if (m_effects.size() >= kMaximumEffects)
            dropIdleEffects();
        effect = new QSoundEffect(m_device, this);
        // Loading runs in the background; play() before it has finished starts the sound as
        // soon as it is ready.
        effect->setSource(file.startsWith(QLatin1String(":/")) ? QUrl(QStringLiteral("qrc") + file)
                                                              : QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        m_effects.insert(file, effect);
    }
    effect->play();
}

void SoundEffectPlayer::dropEffects()
{
    for (QSoundEffect *effect : std::as_const(m_effects)) {
        effect->stop();
        delete effect;
    }
    m_effects.clear();
}

void SoundEffectPlayer::dropIdleEffects()
{
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (it.value()->isPlaying()) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_effects.erase(it);
    }
}

} // namespace loftwing
