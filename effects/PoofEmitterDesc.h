#pragma once
// A node of an effect graph: its particle description, the nodes it starts at birth, every tick and
// at death, its four groups of force references and up to ten attached child nodes.

#include <array>
#include <cstdint>

class PoofForceRef;
class PoofParticleDesc;

class PoofEmitterDesc {
public:
    static constexpr int ForceSlots = 4;
    static constexpr int MaxAttached = 10;
    using Forces = std::array<PoofForceRef*, ForceSlots>;
    using Attached = std::array<PoofEmitterDesc*, MaxAttached>;

    // A node taking one reference on every record it stores; null (nothing made) for a null
    // particle description. The attached list ends at its first null.
    static PoofEmitterDesc* create(PoofParticleDesc* particle, PoofEmitterDesc* birthChild = nullptr,
                                   PoofEmitterDesc* trailChild = nullptr, PoofEmitterDesc* deathChild = nullptr,
                                   const Forces& birthForces = {}, const Forces& tickForces = {},
                                   const Forces& deathForces = {}, const Forces& carriedForces = {},
                                   const Attached& attached = {});

    PoofParticleDesc* particle = nullptr;
    PoofEmitterDesc* birthChild = nullptr;
    PoofEmitterDesc* trailChild = nullptr;
    PoofEmitterDesc* deathChild = nullptr;
    Forces birthForces{};
    Forces tickForces{};
    Forces deathForces{};
    Forces carriedForces{};
    Attached attached{};

    std::int32_t refCount = 0;
    std::int32_t saveIndex = -1;
    // Saved indices of the three children and ten attached nodes, resolved after a load.
    std::array<std::int32_t, 3 + MaxAttached> loadedIndices{};

    void addRef() { ++refCount; }
    void release()
    {
        if (refCount > 0)
            --refCount;
    }
    // Drops the references this node holds on other records.
    void releaseHeld();
};
