#pragma once
// sfxassoc.flx: the template id of each item type that has one.

#include "audio/archives/SoundArchive.h"

class SfxAssocFile : public SoundArchive {
public:
    int getTemplate(int itemType, std::uint32_t* templateId);
};
