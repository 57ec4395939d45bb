#include "magic/spells/WizardEyeHost.h"

#include "magic/Spell.h"
#include "npc/AvatarControl.h"
#include "npc/AvatarControlWorld.h"
#include "npc/NPCDataManager.h"
#include "scene/WorldView.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {


WizardEyeHost::Hooks hooks;

class GameWizardEyeHost : public WizardEyeHost {
public:
    int setHudMode(int mode) override { return hooks.setHudMode ? hooks.setHudMode(mode) : 0; }
    bool showHudSlots(bool on) override { return hooks.showHudSlots ? hooks.showHudSlots(on) : true; }
    int setScripted(int on) override { return hooks.setScripted ? hooks.setScripted(on) : 0; }
    void holdSaving(bool on) override
    {
        if (hooks.holdSaving)
            hooks.holdSaving(on);
    }
    void giveControl(Item* item, bool eye) override
    {
        if (avatarControl)
            avatarControl->setControlledObject(item);
        if (WorldView* view = Spell::spellView())
            view->setCameraMode(eye ? 1 : 2);
        // The world pointer is not drawn while the eye is steered.
        avatarControlWorld().setWorldPointer(!eye);
        if (hooks.steer)
            hooks.steer(item, eye);
    }
    void restoreAvatarControl() override
    {
        if (hooks.restoreAvatarControl)
            hooks.restoreAvatarControl();
    }
    Item* moveNpc(int npc, int map, const WorldPoint& at) override
    {
        return npcData ? npcData->moveNpc(npc, map, at) : nullptr;
    }
    void showFailure(Item* caster) override
    {
        Spell::showMysteriousFailure(caster);
    }
};

GameWizardEyeHost gameHost;
WizardEyeHost* installed = &gameHost;

} // namespace

WizardEyeHost& WizardEyeHost::get()
{
    return *installed;
}

void WizardEyeHost::install(WizardEyeHost* host)
{
    installed = host ? host : &gameHost;
}

void WizardEyeHost::setHooks(const Hooks& bound)
{
    hooks = bound;
}
