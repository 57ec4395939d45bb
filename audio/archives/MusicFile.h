#pragma once
// music.flx: the music tracks by number, as samples.

#include "audio/archives/SampleHeader.h"
#include "audio/archives/SoundArchive.h"

#include <memory>

class SampleSource;

class MusicFile : public SoundArchive {
public:
    int getHeader(int number, SampleHeader* out);
    // A loaded copy when debugStreamers is set, else a source read from the archive as it plays.
    int getSource(int number, std::unique_ptr<SampleSource>* out, bool debugStreamers);
};
