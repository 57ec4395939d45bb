#pragma once
// What Stone and Big Stone share: a stone forms in the caster's hand (or in front of it), at the
// cast animation's contact it flies to the target, and where its flight ends everything around
// takes earth damage. The two classes set the differences (radius, damage, parameter, whether a
// stone item is left behind and whether an instant cast skips the animation).
//
// Saved layer, after the Spell record, little-endian: u32 version 1, stoneItem (u32 handle row),
// lastPosition (3 f32), launchPoint (3 f32), 4 reserved u32.

#include "core/Vector3.h"
#include "magic/Spell.h"

class StoneSpell : public Spell {
public:
    static constexpr std::uint32_t recordVersion = 1;
    // The item a Stone leaves where its stone was raised.
    static constexpr int StoneItemType = 4239;
    // Damage-type bits of the impact (earth).
    static constexpr std::uint32_t DamageBits = 2;

    ~StoneSpell() override;
    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    // Never carried over a map change.
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    const ItemHandle& getStoneItem() const { return stoneItem; }
    const Vector3& getLaunchPoint() const { return launchPoint; }
    const Vector3& getLastPosition() const { return lastPosition; }

    // What tells the two classes apart.
    struct Kind {
        int procType;
        const char* name;
        bool big;
    };

protected:
    StoneSpell(const Kind& kind, int spellId, Item* caster, Item* target, std::uint32_t castFlags, int castAnimation,
               int endCallbackIndex);
    explicit StoneSpell(const Kind& kind);
    void setKind(const Kind& kind);

private:
    // Stone with castFlags bit 0: no animation, no hand stone; the flight starts from the caster.
    bool instant() const { return !big && (castFlags & InstantCast); }
    // The effect's words: Big Stone passes its parameter first.
    void effectWords(int (&words)[4]) const;
    // The flight particle's item, or none when the factory built nothing.
    bool startFlight(Item* from);
    void damageAround();

    bool big = false;
    ItemHandle stoneItem;
    Vector3 launchPoint;
    Vector3 lastPosition;
};
