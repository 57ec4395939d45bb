#pragma once
// Spell 3: lights a fire item. At the contact the fire effect goes from the caster to the target,
// which receives a damage event of amount 0 with the fire bit; its usecode decides what burns.

#include "magic/spells/ContactSpell.h"

class SpellIgnite : public ContactSpell {
public:
    static constexpr int SpellNumber = 3;
    static constexpr int ProcType = 109;

    SpellIgnite(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellIgnite();

    // A live item whose type's base type is 576, 2996 or 5318.
    static bool canCastOn(Item* caster, Item* target);
    static void registerClass();

protected:
    bool contact() override;
};
