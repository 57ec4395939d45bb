#pragma once
// The light bearer: an invulnerable companion that carries a warm light with it and takes no
// part in combat; every combatant counts it as a friend.

#include "creatures/monsters/MonsterCombatant.h"

#include <cstdint>

// The game's item lights: a light of the colour, falloff, radius and flags riding on the item at
// the offset, and its removal. Installed by the game; without them nothing shines.
struct LightBearerLights {
    void (*attach)(Item* item, int red, int green, int blue, float falloff, float radius, std::uint32_t flags,
                   const Vector3& offset) = nullptr;
    void (*remove)(Item* item) = nullptr;
};

class LightBearerCombatant : public MonsterCombatant {
public:
    static constexpr std::uint32_t Marked = 0x10000;
    static constexpr std::uint32_t FadingFlag = 0x8000;

    // The light's colour, falloff, radius (world units), flags and offset from the item.
    static constexpr int Red = 255, Green = 180, Blue = 90;
    static constexpr float Falloff = 0.5f;
    static constexpr float Radius = 800.0f;
    static constexpr std::uint32_t LightFlags = 48;
    static inline const Vector3 LightOffset{38.4f, -396.8f, 486.4f};

    static inline LightBearerLights lights{};

    explicit LightBearerCombatant(int npc);
    ~LightBearerCombatant() override;

    void die() override;
    void resetCombatState() override;
    bool canAct() override { return true; }
    void withdraw() override {}
    bool combatStep(std::uint32_t /*frameStep*/) override { return false; }
    bool isInStrikeSphere(const Sphere& sphere) const override { return isBodyInSphere(sphere); }
    bool isInContactWith(const Combatant& /*other*/) const override { return false; }

    void markItem();
};
