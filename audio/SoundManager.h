#pragma once
// The sound manager: 3D and 2D sounds, speech and music. Its operations answer 0 (done),
// 1 (failed or not found) or 2 (sound is off). For now it keeps its configuration, its paused
// state and the acoustic environment; no device is opened and no sound plays.

#include "platform/win/WinTypes.h"

class SoundManager {
public:
    SoundManager(int aSoundCount, int naSoundCount, int enable3D, int falloff2D, int streamDuration,
                 int speakerConfig, int speakerGeometry);
    ~SoundManager();

    void shutdown();
    void configure(int aSoundCount, int naSoundCount, int enable3D, int falloff2D, int streamDuration);
    void setSpeakerConfig(int speakerConfig, int speakerGeometry);
    // Opens the sound device for the window; 0 done, 1 failed.
    int init(win::HWND window);
    void setPaused(bool paused);
    // The per-frame update of listener, associations and streams.
    void update();
    // (0, 1) stops the music only; (0, 0) stops every sound.
    void stopSounds(int first, int musicOnly);
    // The acoustic environment from bits 2 to 8 of a map's flag word, shifted down (0 to 127).
    void setAcousticEnvironment(unsigned bits);
    unsigned acousticEnvironment() const { return acousticEnvironment_; }

    bool isInitialised() const { return window_ != nullptr; }
    bool isPaused() const { return paused_; }

private:
    int aSoundCount_;
    int naSoundCount_;
    int enable3D_;
    int falloff2D_;
    int streamDuration_;
    int speakerConfig_;
    int speakerGeometry_;
    win::HWND window_ = nullptr;
    bool paused_ = false;
    unsigned acousticEnvironment_ = 0;
};

// Published by the constructor; null while no sound manager exists.
extern SoundManager* soundManager;
