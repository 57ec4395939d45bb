#pragma once
// Records what the world tells the sound system; installed for its lifetime. Ambient sounds get
// handles 1, 2, 3, ... in the order they start.

#include <cstdint>
#include <vector>

#include "core/Vector3.h"

class Item;

struct WorldSoundLog {
    struct Ambient {
        int kind;
        Vector3 position;
        std::int32_t handle;
    };

    WorldSoundLog();
    ~WorldSoundLog();
    WorldSoundLog(const WorldSoundLog&) = delete;
    WorldSoundLog& operator=(const WorldSoundLog&) = delete;

    std::vector<int> enteredTypes;
    std::vector<int> removedTypes;
    int updates = 0;
    std::vector<Ambient> ambients;
    std::vector<std::int32_t> removedHandles;
};
