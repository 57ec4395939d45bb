#pragma once
// The spell-effect factory's parameter block: the places of an effect and its four parameter words
// (-1 for a word not given).

#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>

struct SpellEffectParameters {
    ItemHandle source;
    Vector3 sourcePoint;
    ItemHandle target;
    Vector3 targetPoint;
    std::array<std::int32_t, 4> p{-1, -1, -1, -1};
};
