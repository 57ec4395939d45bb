#pragma once
// The shared course of the spells that act once, at the cast animation's contact: the hand effect
// (the spell's effect, variant 2, from the caster to the target) with the cast animation, then the
// class's contact, then the end on the run after. A cast animation that ends without a contact
// event makes the contact then; a caster without one makes it at once.
//
// Saved record after the Spell layer: u32 version 1 and four reserved words.

#include "magic/Spell.h"

class ContactSpell : public Spell {
public:
    static constexpr std::uint32_t classVersion = 1;

    ContactSpell(int spellId, int procType, const char* name, Item* caster, Item* target, std::uint32_t castFlags,
                 int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    ContactSpell(int procType, const char* name);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    // Nothing survives a map change.
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

protected:
    // The class's act at the contact; false when it could not act and the spell has ended.
    virtual bool contact() = 0;
};
