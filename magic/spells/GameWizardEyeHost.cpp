/*
 * Passes the wizard eye's requests on to the running game, partly to its subsystems and partly to
 * bound hooks. The hooks are asked for again on each call, so no method keeps a copy that a later
 * binding would make stale. An unbound hook leaves its request without effect and, where a value
 * is due, gives a fixed neutral answer.
 */
#include "magic/spells/GameWizardEyeHost.h"

#include "magic/Spell.h"
#include "npc/AvatarControl.h"
#include "npc/AvatarControlWorld.h"
#include "npc/NPCDataManager.h"
#include "scene/WorldView.h"
#include "world/Item.h"

int GameWizardEyeHost::setHudMode(int mode)
{
    const Hooks& hooks = boundHooks();
    return hooks.setHudMode ? hooks.setHudMode(mode) : 0;
}

bool GameWizardEyeHost::showHudSlots(bool on)
{
    const Hooks& hooks = boundHooks();
    // An unbound hook answers true here, while the two mode setters answer 0.
    return hooks.showHudSlots ? hooks.showHudSlots(on) : true;
}

int GameWizardEyeHost::setScripted(int on)
{
    const Hooks& hooks = boundHooks();
    return hooks.setScripted ? hooks.setScripted(on) : 0;
}

void GameWizardEyeHost::holdSaving(bool on)
{
    if (const Hooks& hooks = boundHooks(); hooks.holdSaving)
        hooks.holdSaving(on);
}

void GameWizardEyeHost::giveControl(Item* item, bool eye)
{
    // Control, camera and pointer change before the steer hook is called, so the hook runs with
    // all three already switched.
    if (avatarControl)
        avatarControl->setControlledObject(item);
    if (WorldView* view = Spell::spellView())
        view->setCameraMode(eye ? 1 : 2);
    // The world pointer is not drawn while the eye is steered.
    avatarControlWorld().setWorldPointer(!eye);
    if (const Hooks& hooks = boundHooks(); hooks.steer)
        hooks.steer(item, eye);
}

void GameWizardEyeHost::restoreAvatarControl()
{
    if (const Hooks& hooks = boundHooks(); hooks.restoreAvatarControl)
        hooks.restoreAvatarControl();
}

Item* GameWizardEyeHost::moveNpc(int npc, int map, const WorldPoint& at)
{
    // Without NPC data nothing moves and the answer is null, which the caller must expect.
    return npcData ? npcData->moveNpc(npc, map, at) : nullptr;
}

void GameWizardEyeHost::showFailure(Item* caster)
{
    Spell::showMysteriousFailure(caster);
}

GameWizardEyeHost& GameWizardEyeHost::instance()
{
    static GameWizardEyeHost host;
    return host;
}
