#pragma once
// A sound world for tests' worlds to derive from: it knows no flags, contents, names or enclosed
// spaces and plays nothing on items, and an item's position is its head; a test's world answers the
// listener, the items' heads and types and whatever else its test asks about.

#include "audio/SoundWorld.h"

class NullSoundWorld : public SoundWorld {
public:
    std::uint32_t itemFlags(const ItemHandle&) override { return 0; }
    bool itemPosition(const ItemHandle& item, Vector3* position, Vector3* facing) override
    {
        return itemHead(item, position, facing);
    }
    bool associationTemplate(const ItemHandle&, int*) override { return false; }
    std::vector<ItemHandle> itemContents(const ItemHandle&) override { return {}; }
    std::string typeName(int) override { return {}; }
    bool playItemCategory(const ItemHandle&, const char*, const char*, int, bool) override { return false; }
    bool itemSoundPlaying(const ItemHandle&) override { return false; }
    int listenerSpace(bool) override { return -1; }
    std::uint32_t spaceSoundWord(int) override { return 0; }
};
