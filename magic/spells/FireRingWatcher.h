#pragma once
// Ring of Fire's companion: while the ring's particle lives it burns, once each, the caster's
// combat targets (up to 32) and the burnable items (base type 576, up to 64 within 512 of the
// ring) that come inside the ring: within its height band (45 below to 83 above its centre) and
// its radius (64 times the ring's x scale). Not a spell: the magic manager does not list it. It
// does not run while time is stopped.
//
// Saved layer, after the ItemProcess record: u32 version 1, caster and ring as saved handles, u32
// spellId, 4 reserved u32. The lists are collected again on the first step after loading.

#include "core/Vector3.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <array>

class FireRingWatcher : public ItemProcess {
public:
    static constexpr int ProcType = 154;
    static constexpr int MaxTargets = 32;
    static constexpr int MaxBurnables = 64;
    static constexpr int BurnableBaseType = 576;
    static constexpr std::uint32_t FireBits = 0x40;
    static constexpr float BaseRadius = 64.0f;
    static constexpr float Above = 83.0f;
    static constexpr float Below = 45.0f;

    // The caster's combat targets: world items copied into out, at most capacity; how many. By
    // default the combat system's; tests put their own in place (null restores the default).
    using TargetCollector = int (*)(Item* caster, Item** out, int capacity);
    static void setTargetCollector(TargetCollector collector);

    FireRingWatcher(Item* ring, Item* caster, int spellId);
    // Blank, for loading.
    FireRingWatcher();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void postLoad() override { recollect = true; }

    int getTargetCount() const { return targetCount; }
    int getBurnableCount() const { return burnableCount; }

private:
    void collect();
    void compact();
    bool inBand(float baseZ, float height) const;
    bool withinRadius(const Vector3& at, float radius) const;
    void burnTargets(float radius);
    void burnBurnables(float radius);

    ItemHandle ring;
    ItemHandle caster;
    std::int32_t spellId = 27;
    Vector3 centre;
    float topZ = 0.0f;
    float bottomZ = 0.0f;
    std::array<ItemHandle, MaxTargets> targets;
    std::array<ItemHandle, MaxBurnables> burnables;
    int targetCount = 0;
    int burnableCount = 0;
    bool recollect = false;
};
