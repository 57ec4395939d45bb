#pragma once
// The wizard eye's host in the running game: the avatar's control, the spell view and the NPC data
// directly, the bar, the scripted view and the save lock through the hooks the game binds.

#include "magic/spells/WizardEyeHost.h"

class GameWizardEyeHost : public WizardEyeHost {
public:
    int setHudMode(int mode) override;
    bool showHudSlots(bool on) override;
    int setScripted(int on) override;
    void holdSaving(bool on) override;
    void giveControl(Item* item, bool eye) override;
    void restoreAvatarControl() override;
    Item* moveNpc(int npc, int map, const WorldPoint& at) override;
    void showFailure(Item* caster) override;

    static GameWizardEyeHost& instance();
};
