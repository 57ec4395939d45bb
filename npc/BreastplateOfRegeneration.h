#pragma once
// Heals the avatar one hit point every ten seconds while it wears the chest of set 7. At most one
// runs (breastplateOfRegeneration); it is never saved: wearing the sets again starts it.

#include "world/ItemProcess.h"

class BreastplateOfRegeneration : public ItemProcess {
public:
    static constexpr float healEverySeconds = 10.0f;

    explicit BreastplateOfRegeneration(int npc);
    ~BreastplateOfRegeneration() override;

    void run() override;

    // Milliseconds of the frame; the combat system's step by default (tests set their own).
    static inline std::uint32_t (*frameMs)() = nullptr;

    int npc = 0;
    float accumulatedMs = 0.0f;
};

// The running one, or null.
extern BreastplateOfRegeneration* breastplateOfRegeneration;
