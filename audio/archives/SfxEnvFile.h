#pragma once
// sfxenv.flx: the acoustic environments by number.

#include "audio/archives/SoundArchive.h"
#include "audio/archives/SoundRecords.h"

class SfxEnvFile : public SoundArchive {
public:
    // The entry must hold the used part of the record; bytes it lacks read as 0.
    int getEnvironment(int number, SfxEnvironmentRecord* out);
};
