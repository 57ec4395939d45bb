#pragma once
// The combat system: one combatant per NPC and the per-frame combat step. For now combatants are
// made and removed by hand, the avatar's locked target is a plain NPC number, and the step ages
// the item groups it owns and lets poison take its hit points.

#include <array>
#include <cstdint>
#include <memory>

class Combatant;
class Item;

class CombatSystem {
public:
    static constexpr int combatantCount = 512;

    CombatSystem();
    ~CombatSystem();
    CombatSystem(const CombatSystem&) = delete;
    CombatSystem& operator=(const CombatSystem&) = delete;

    // Empties the combatant table (at game start and shut-down).
    void reset();
    // The per-frame step; worldStepMs is the frame's world step (0 while time is stopped).
    void update(std::uint32_t worldStepMs = 0);
    // The combatant of an NPC (0 is the avatar); null for an NPC without one.
    Combatant* getCombatant(int npc) const;
    // The NPC's combatant, made when it has none; null outside 0 to 511.
    Combatant* addCombatant(int npc);
    void removeCombatant(int npc);
    // The combatant of an NPC whose body is bound in the fast area; refused (null) outside 0 to
    // 511 or for an NPC without a live body item.
    Combatant* createCombatant(int npc);
    void destroyCombatant(int npc) { removeCombatant(npc); }

    // Poison: it will take at most the hit points the NPC has now, one every 8000 ms of world time;
    // the avatar's first poisoning starts the screen tint.
    void poison(Combatant& combatant, int amount);
    // One frame of frameStep ms (world time) of the combatant's poison.
    void tickPoison(Combatant& combatant, std::uint32_t frameStep);
    void curePoison(Combatant& combatant);
    // Whether a scripted camera holds the view (poison waits meanwhile); set by the game.
    static inline bool (*cameraOverride)() = nullptr;

    // The world item of the avatar's locked target when it exists and is shown in the fast area
    // (item flag 0x10), else null.
    Item* getTargetItem() const;
    // NPC number of the avatar's locked target, -1 for none.
    std::int32_t targetIndex = -1;
    std::int32_t targetLocked = 0;
    // Whether the avatar fights: its combatant exists and is in a fight.
    bool isAvatarInCombat() const { return getCombatant(0) != nullptr && avatarFighting; }
    bool avatarFighting = false;

private:
    std::array<std::unique_ptr<Combatant>, combatantCount> combatants_;
};

// Published by the constructor; null while none exists.
extern CombatSystem* combatSystem;
