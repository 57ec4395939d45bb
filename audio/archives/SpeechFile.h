#pragma once
// speech.flx: the recorded lines by translation number.

#include "audio/archives/SoundArchive.h"

#include <memory>

class SampleSource;

class SpeechFile : public SoundArchive {
public:
    bool hasSample(int number) const { return usableSize(number, 1) >= 0; }
    // Always a loaded copy (the speech codec reads it in place).
    int getSource(int number, std::unique_ptr<SampleSource>* out);
};
