/*
 * Connects the avatar's movement controller and the armour set bonuses to the rest of the game by
 * filling two sets of function pointers. The movement hooks read and write the avatar's record,
 * its combatant, the interface bar and the keyboard; the armour hooks mostly lead back into the
 * movement controller. Records, controllers and the game view are looked up when a hook runs, so a
 * hook called while one is missing does nothing or answers false.
 */
#include "shell/GameAvatarMoveHooks.h"

#include "creatures/AvatarMoveHooks.h"
#include "creatures/AvatarMovementCon.h"
#include "creatures/Movesys.h"
#include "magic/MagicManager.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/HelmetLight.h"
#include "npc/NPCRecord.h"
#include "platform/win/Input.h"
#include "shell/GameViewGump.h"
#include "ui/InterfaceBar.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cstdint>

namespace {

NPCRecord* avatar()
{
    return getNpcRecord(0);
}

AvatarMovementCon* avatarMovement()
{
    // The cast gives null when the avatar's present controller is of another kind, and the bonus
    // hooks then change nothing.
    return dynamic_cast<AvatarMovementCon*>(movementControllerOf(getNpcItem(0)));
}

// What the armour sets' bonuses change outside the combatant.
void installArmourBonusHooks()
{
    // This hook can only make an element available; it has no argument for taking it away again.
    armourBonusHooks.setBarAvailable = [](int element) {
        GameViewGump* view = gameViewGump();
        if (view && view->interfaceBar)
            view->interfaceBar->setAvailable(element, true);
    };
    armourBonusHooks.setPoisonProof = [](bool on) {
        if (AvatarMovementCon* con = avatarMovement())
            con->setPoisonProof(on);
    };
    armourBonusHooks.setJumpLimits = [](float distance, float height) {
        if (AvatarMovementCon* con = avatarMovement())
            con->setJumpLimits(distance, height);
    };
    armourBonusHooks.setSpecialTravel = [](bool on) {
        if (AvatarMovementCon* con = avatarMovement())
            con->setSpecialTravel(on);
    };
    armourBonusHooks.setHelmetLight = [](bool on) { setHelmetLight(getNpcItem(0), on); };
    armourBonusHooks.currentMap = [] { return currentItemStore ? currentItemStore->getMapNumber() : -1; };
}

} // namespace

void installGameAvatarMoveHooks()
{
    AvatarMoveHooks& hooks = AvatarMoveHooks::get();
    // Answers false without touching breath when there is no avatar record.
    hooks.readBreath = [](AvatarBreath& breath) {
        const NPCRecord* npc = avatar();
        if (!npc)
            return false;
        breath.air = npc->air;
        breath.maxAir = npc->maxAir;
        breath.fullAir = npc->fullAir;
        return true;
    };
    hooks.setAir = [](int air) {
        // The record holds air in 16 bits, so the value is clamped before the cast. Without that,
        // -5 would wrap to 65531 and refill the breath, and 70000 would become 4464; now they
        // become 0 and 65535.
        if (NPCRecord* npc = avatar())
            npc->air = static_cast<std::uint16_t>(std::clamp(air, 0, 0xFFFF));
    };
    hooks.showBreathDisplay = [](bool shown) {
        GameViewGump* view = gameViewGump();
        // The present state is compared first, so repeated calls with the same value do not reach
        // setShown.
        if (view && view->interfaceBar && view->interfaceBar->isShown(InterfaceBar::Breath) != shown)
            view->interfaceBar->setShown(InterfaceBar::Breath, shown);
    };
    hooks.poisonAvatar = [](int amount) {
        if (AvatarCombatant* combatant = avatarCombatant(); combatant && combatSystem)
            combatSystem->poison(*combatant, amount);
    };
    hooks.spellActive = [](int spell) {
        const NPCRecord* npc = avatar();
        Item* body = npc ? npc->getItem() : nullptr;
        // The body is tested before the search, because a search without a caster would match the
        // spells of every caster.
        return magicManager && body && magicManager->findActiveSpellByCaster(spell, body) != nullptr;
    };
    hooks.armourDefence = [] { return getShieldDefence(0) + getArmourDefence(0); };
    hooks.bestArmourTotal = [] { return getBestArmourTotal(); };
    // Caps Lock is read from the lowest bit, the toggle state, while Shift below is read from the
    // high bit, which is set only while the key is held.
    hooks.capsLockOn = [] { return (win::getKeyState(win::VK_CAPITAL) & 1) != 0; };
    hooks.shiftHeld = [] { return (win::getKeyState(win::VK_SHIFT) & 0x8000) != 0; };
    hooks.heldByScript = [] {
        const NPCRecord* npc = avatar();
        return npc && npc->isScriptHeld();
    };
    installArmourBonusHooks();
}
