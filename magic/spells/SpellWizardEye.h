#pragma once
// Spell 14: the player steers a tiny transparent eye (NPC 234) in the caster's place until the
// spell runs out. While the eye is out global flag 766 is set, the heads-up bar is hidden, the
// view is scripted and saving is held off (a saved eye could not be rebuilt); everything is put
// back when the ended process is destroyed. result is the phase: 0 not started, 1 the eye out.
// There is no blank: the eye is never saved.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "magic/Spell.h"

class SpellWizardEye : public Spell {
public:
    static constexpr int SpellNumber = 14;
    static constexpr int ProcType = 120;
    static constexpr int EyeNpc = 234;
    static constexpr int BlockedFlag = 752;
    static constexpr int EyeOutFlag = 766;
    static constexpr std::uint32_t ItemCastDurationMs = 30000;

    SpellWizardEye(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    ~SpellWizardEye() override;

    // The avatar cannot cast it while flag 752 is set (and is told so).
    static bool canCastOn(Item* caster, Item* target);
    static void registerClass();

    void run() override;
    int save(std::FILE*) override { return 1; }
    int load(std::FILE*) override { return 1; }
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    Item* getEye() const { return eyeItem.get(); }

private:
    void sendOut();
    void restore();

    ItemHandle eyeItem;
    Vector3 eyeHomePosition;
    Vector3 eyeStart;
    int eyeHomeMap = 0;
    int castMap = 0;
    Quaternion casterOrientation;
    int savedHudMode = 0;
    bool savedHudSlots = true;
    int eyeEffectId = 0;
    int savedScripted = 0;
    bool placed = false;
    bool savingHeld = false;
};
