#include "audio/SoundManager.h"

SoundManager* soundManager = nullptr;

SoundManager::SoundManager(int aSoundCount, int naSoundCount, int enable3D, int falloff2D, int streamDuration,
                           int speakerConfig, int speakerGeometry)
    : aSoundCount_(aSoundCount), naSoundCount_(naSoundCount), enable3D_(enable3D), falloff2D_(falloff2D),
      streamDuration_(streamDuration), speakerConfig_(speakerConfig), speakerGeometry_(speakerGeometry)
{
    soundManager = this;
}

SoundManager::~SoundManager()
{
    shutdown();
    if (soundManager == this)
        soundManager = nullptr;
}

void SoundManager::shutdown()
{
    window_ = nullptr;
}

void SoundManager::configure(int aSoundCount, int naSoundCount, int enable3D, int falloff2D, int streamDuration)
{
    aSoundCount_ = aSoundCount;
    naSoundCount_ = naSoundCount;
    enable3D_ = enable3D;
    falloff2D_ = falloff2D;
    streamDuration_ = streamDuration;
}

void SoundManager::setSpeakerConfig(int speakerConfig, int speakerGeometry)
{
    speakerConfig_ = speakerConfig;
    speakerGeometry_ = speakerGeometry;
}

int SoundManager::init(win::HWND window)
{
    window_ = window;
    return window ? 0 : 1;
}

void SoundManager::setPaused(bool paused)
{
    paused_ = paused;
}

void SoundManager::update()
{
}

void SoundManager::stopSounds(int /*first*/, int /*musicOnly*/)
{
}

void SoundManager::setAcousticEnvironment(unsigned bits)
{
    acousticEnvironment_ = bits;
}
