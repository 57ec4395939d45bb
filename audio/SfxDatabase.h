#pragma once
// The sound database of the game: the seven sound archives, opened at start-up and closed at
// shut-down, with the sample cache's per-frame expiry.

#include "audio/archives/SoundDatabase.h"

#include <cstdint>

class SfxDatabase {
public:
    SfxDatabase();
    // Closes the archives.
    ~SfxDatabase();
    SfxDatabase(const SfxDatabase&) = delete;
    SfxDatabase& operator=(const SfxDatabase&) = delete;

    // Opens the archives; true when every one opened.
    bool load(const SoundDatabaseConfig& config);
    // The per-frame step: unreferenced cached samples age by the frame's game-time step.
    void step(std::uint32_t frameStep);
    // Closes the archives; the database may be loaded again.
    void release();

    bool isLoaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

// Published by the constructor; null while none exists.
extern SfxDatabase* sfxDatabase;
