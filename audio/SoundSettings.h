#pragma once
// The settings of section Sound that the sound system reads while it runs, filled by the game
// shell from options.ini before the sound manager starts.

#include <cstdint>
#include <string>

struct SoundSettings {
    int streamDuration = 1000;  // ms, clamped by the sound manager
    int useNotify = 0;
    int crackleOffset = 50;
    int skipFrames = 4;
    std::string rolloff = "1.0";
    int enableAcoustics = 0;
    int masterVolume = 100;
    int musicVolume = 75;
    int speechVolume = 100;
    int avatarOffset = 10;
    std::string minDist = "1.0";
    bool gameMode = true;
    int debugStreamers = 0;
    // Loopback rendering at this rate instead of the default output (tests); 0 for the output.
    int loopbackRate = 0;
    // The tick count in ms (the system's when null).
    std::uint32_t (*tickCount)() = nullptr;
    // The world clock's time of day (540000 units an hour); 0 when null.
    std::uint32_t (*timeOfDay)() = nullptr;
    // Writes a key of section Sound back to options.ini, and reads one as stored (missing: 0).
    void (*storeSetting)(const char* key, int value) = nullptr;
    int (*readStoredSetting)(const char* key) = nullptr;
};

extern SoundSettings soundSettings;
