#pragma once
// sfxcat.flx: the event categories by id.

#include "audio/archives/SoundArchive.h"
#include "audio/archives/SoundRecords.h"

class SfxCategoryFile : public SoundArchive {
public:
    // The first record whose name equals name exactly.
    int findByName(const char* name, SfxCategoryRecord* out);
    int getCategory(int id, SfxCategoryRecord* out);
};
