#pragma once
// The working record of one spell-effect call: the emitter it answers and the settings of the
// casting flourish drawn at its end.

#include "core/Vector3.h"

#include <cstdint>

class PoofEmitter;

struct SpellEffectContext {
    enum Element : std::uint16_t { None, Earth, Air, Fire, Water, Ether };
    static constexpr float flourishScales[9] = {1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.5f, 7.0f, 9.0f};

    PoofEmitter* mainEmitter = nullptr;
    std::uint16_t flourishElement = None; // 1..5 draw a flourish, anything else none
    std::int32_t flourishSize = 0;        // index into flourishScales
    std::int32_t flourishTicks = 1;
    std::int32_t flourishTrail = 1;
    bool flourishLeftHand = false;
    bool flourishRightHand = false;
    std::int32_t flourishShock = 0;
    bool flourishSoundByTicks = true;
    std::uint8_t flourishSoundCategory = 0;
    Vector3 flourishCentre;
    float sourceHeight = 60.0f;

    float flourishScale() const
    {
        const int i = flourishSize < 0 ? 0 : (flourishSize > 8 ? 8 : flourishSize);
        return flourishScales[i];
    }
};
