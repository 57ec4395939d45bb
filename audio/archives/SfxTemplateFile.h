#pragma once
// sfxtmpl.flx: the sound templates by id.

#include "audio/archives/SoundArchive.h"
#include "audio/archives/SoundRecords.h"

class SoundTemplate;

class SfxTemplateFile : public SoundArchive {
public:
    int findByName(const char* name, SoundTemplateHeader* out);
    int getHeader(int id, SoundTemplateHeader* out);
    // Reads the whole entry and parses it into out.
    int load(int id, SoundTemplate* out);
};
