#pragma once
// Spell 11: a lasting burning armour on the caster. Its bones are grafted onto the caster's model
// and faded in bone by bone from the feet up by a FadeArmorProcess, a warm light rides on the
// caster, and every five seconds the NPCs within 128 and the items within 32 of the caster are
// singed. The caster pays upkeep (45 s without mana when cast instantly, under the class name
// "ItemInfernalArmor"); at the end the armour fades out, or goes at once when carried over a map
// change. result is the phase (0 being cast, 1 worn), stage 2 or 3 within it.
//
// Saved layer, after the Spell record: u32 version 1, damageMs (f32), the fade process's pid
// (i32) and 4 reserved u32. The model, light and flag are rebuilt after loading.

#include "magic/Spell.h"

class SpellInfernalArmor : public Spell {
public:
    static constexpr int SpellNumber = 11;
    static constexpr int ProcType = 117;
    static constexpr std::uint32_t ItemCastDurationMs = 45000;
    static constexpr float DamageRate = 0.2f; // points a second
    static constexpr std::uint32_t DamageBits = 64;

    SpellInfernalArmor(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading and for the carry-over.
    SpellInfernalArmor();

    static void registerClass();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void postLoad() override { reattach(); }
    void terminate() override;
    void saveState(SpellSnapshotNode& node) override;
    void restoreState(SpellSnapshotNode& node) override;

    std::uint32_t getArmourInstance() const { return armourInstance; }
    // The fade-in that put the armour back on after a load hands it over.
    void setArmourInstance(std::uint32_t instance) { armourInstance = instance; }
    int getFadeProcessPid() const { return fadeProcessPid; }
    void setFadeProcessPid(int pid) { fadeProcessPid = pid; }
    float getDamageMs() const { return damageMs; }

private:
    void init();
    // Puts the armour and its light on the caster, with fire walking.
    void wear(bool visible);
    void reattach();
    void singe();

    std::uint32_t armourInstance = 0;
    bool fadeOnEnd = true;
    int fadeProcessPid = -1;
    float damageMs = 0.0f;
};
