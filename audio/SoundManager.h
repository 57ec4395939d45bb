#pragma once
// The sound manager: 3D and 2D sounds, speech and music. Its operations answer 0 (done),
// 1 (failed or not found) or 2 (sound is off). For now it keeps its configuration and its
// paused state; no device is opened.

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
};

// Published by the constructor; null while no sound manager exists.
extern SoundManager* soundManager;
