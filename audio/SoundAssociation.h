#pragma once
// The sound set of one world item: its association template's "Idle" sounds in a loop, with
// silences, and one-shot sounds of any category. Holds one of the manager's pooled buffers while
// it is among the nearest heard.

#include "audio/SoundBuffer.h"
#include "audio/archives/SoundTemplate.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <memory>

namespace dsound {
class Buffer;
}

struct SoundAssociation {
    ItemHandle item;
    int type = -1;
    SoundTemplate associationTemplate;
    int associationTemplateId = -1;
    std::unique_ptr<SoundTemplate> oneShot;  // the template of the current one-shot sound
    int oneShotTemplateId = -1;
    int category = 0;
    int variant = 0;
    float distanceSquared = 0.0f;
    bool temporary = false;
    bool wantsBuffer = false;
    int soundFlag = 0;  // passed in by setItemSoundFlag; nothing reads it yet
    std::int32_t silence = 0;  // ms
    std::unique_ptr<SoundBuffer> buffer;
    dsound::Buffer* pooled = nullptr;  // the pool's buffer the sound plays through
};
