#pragma once
// The particle system's global state: the emitter table and overflow list, the four description
// lists (oldest first), the clock and the statistics. Internal to the effects library.

#include "effects/PoofEmitter.h"
#include "effects/PoofStatistics.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class PoofEmitterDesc;
class PoofForce;
class PoofForceRef;
class PoofParticleDesc;

struct PoofClock {
    std::int32_t touchItems = 1;
    std::uint32_t accumulatedMs = 0;
    std::uint8_t reserved = 0;
    std::int32_t lastEffectId = 0;
    // Particle descriptions, emitter descriptions, emitters, forces, references: while saving and
    // loading only.
    std::array<std::int32_t, 5> counts{};
    std::int32_t loadedVersion = 0;
    std::uint8_t flushing = 0;
};

struct PoofState {
    std::array<std::unique_ptr<PoofEmitter>, 1024> table;
    int tableCount = 0;
    std::list<std::unique_ptr<PoofEmitter>> overflow; // newest at the front
    int activeCount = 0;

    std::vector<PoofParticleDesc*> particles;
    std::vector<PoofEmitterDesc*> nodes;
    std::vector<PoofForce*> forces;
    std::vector<PoofForceRef*> references;

    std::unique_ptr<PoofClock> clock;
    std::unique_ptr<PoofStatistics> statistics;

    std::uint16_t randomState = 1;
    int startDepth = 0;

    // Every emitter, active or not: the table's slots first, then the overflow list from its head.
    template <typename F>
    void forEachEmitter(F f)
    {
        for (auto& slot : table)
            if (slot)
                f(*slot);
        for (auto& node : overflow)
            f(*node);
    }
    // The overflow list first, then the table.
    template <typename F>
    void forEachEmitterOverflowFirst(F f)
    {
        for (auto& node : overflow)
            f(*node);
        for (auto& slot : table)
            if (slot)
                f(*slot);
    }
};

PoofState& poofState();
// Frees every particle without stopping it and every description; the clock and statistics stay.
void poofDiscardAll();
