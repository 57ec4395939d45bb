#pragma once
// A speech line of a speaker or a keyed sound, with the buffer that plays it.

#include "audio/SoundBuffer.h"
#include "world/ItemHandle.h"

#include <memory>

struct SoundRecord {
    bool speech = false;
    std::unique_ptr<SoundBuffer> buffer;
    int npc = -1;         // the speaker's NPC number (speech)
    ItemHandle speaker;   // the speaker's item (speech)
    std::int32_t key = 0; // keyed sounds
};
