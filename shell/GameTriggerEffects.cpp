// The trigger effects' hooks on the running game: lighting, the view's roll, the bar's sounds, the
// combat key, the journal, the helm and the avatar's belongings; and the treasure presentation's: the avatar's readiness, the view's clipping and the circling
// camera. Services not in the game yet stay unbound (noted once, or nothing, when asked for).

#include "shell/GameTriggerEffects.h"

#include "effects/WeatherSystem.h"
#include "magic/MagicManager.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/ItemApproach.h"
#include "npc/KeptItems.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "talk/GlobalFlags.h"
#include "ui/InterfaceBar.h"
#include "ui/JournalBook.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/ShrineCleansing.h"
#include "usecode/Treasure.h"
#include "usecode/SpecialTreasureProcess.h"
#include "usecode/TriggerEffects.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/Type.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace gametriggereffects {

constexpr float cameraPitch = 0.1745f;
constexpr int spinMode = 4;
constexpr int companionNpc = 9;
constexpr int belongingsFlag = 378;
constexpr int takenBaseType = 5523;
constexpr int keptTypes[] = {4881, 5737};
constexpr int barElements[] = {5, 7, 6, 10};
constexpr int returnSound = 8;

InterfaceBar* bar()
{
    GameViewGump* view = gameViewGump();
    return view ? view->interfaceBar : nullptr;
}

// Handles of the items directly inside the container, in order.
std::vector<ItemHandle> contentsOf(const Item* container)
{
    std::vector<ItemHandle> contents;
    for (Item* item = container ? container->getFirstContent() : nullptr; item; item = item->getNextSibling())
        contents.emplace_back(item);
    return contents;
}

// Takes the item out of its slot when the NPC wears it.
void unequip(NPCRecord& npc, Item* item)
{
    if (const int slot = npc.findEquipSlot(item); slot >= 0)
        npc.unequipSlot(slot, false);
}

void refreshContainers()
{
    if (UsecodeWorld* world = usecodeWorld())
        world->refreshContainerGumps();
}

// Effect 12: the avatar's belongings go to the companion (base type 5523 is destroyed).
void takeBelongings()
{
    NPCRecord* avatarRecord = getNpcRecord(0);
    const NPCRecord* companionRecord = getNpcRecord(companionNpc);
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    Item* companion = companionRecord ? companionRecord->getItem() : nullptr;
    if (!avatarRecord || !avatar || !companion)
        return;
    const ItemHandle keeper(companion);
    for (ItemHandle& handle : contentsOf(avatar)) {
        unequip(*avatarRecord, handle.get());
        Item* item = handle.get();
        if (!Item::isLive(item))
            continue;
        const Type* type = Type::get(item->type());
        if (type && type->baseType == takenBaseType) {
            handle.destroy();
            continue;
        }
        item->setProperty(10, 1);
        item->setProperty(112, 0);
        item->setProperty(116, 0);
        handle.putInto(keeper, false);
    }
    if (InterfaceBar* b = bar())
        for (int n : barElements)
            b->setAvailable(n, false);
    refreshContainers();
    GlobalFlags::set(belongingsFlag, 1);
    if (magicManager)
        magicManager->endAllSpells();
}

// Effect 13: the companion gives back what it keeps for the avatar (the items effect 12 marked)
// into the avatar's bags, backpack and tool belt, quietly; its own things stay with it. The bar's
// flashing and sounds are on afterwards, whatever they were before, and it plays its sound 8.
void returnBelongings()
{
    const NPCRecord* companionRecord = getNpcRecord(companionNpc);
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    Item* companion = companionRecord ? companionRecord->getItem() : nullptr;
    GameViewGump* view = gameViewGump();
    InterfaceBar* b = bar();
    if (b) {
        for (int n : barElements)
            b->setAvailable(n, true);
        b->setFlashEnabled(false);
        b->setSoundsEnabled(false);
    }
    if (avatar && companion && view)
        returnKeptItems(companion, avatar, view->world(), placeDroppedItem);
    if (b) {
        b->setFlashEnabled(true);
        b->setSoundsEnabled(true);
        b->playSound(returnSound);
    }
    refreshContainers();
    GlobalFlags::set(belongingsFlag, 0);
}

// Effect 14: everything the avatar carries but types 4881 and 5737 is destroyed; a container that
// holds a kept item stays with it.
bool destroyAllBut(NPCRecord& avatar, Item* container, int depth = 0)
{
    constexpr int deepest = 16; // nesting deeper than any inventory goes is left alone
    if (depth > deepest)
        return true;
    bool keptSome = false;
    for (ItemHandle& handle : contentsOf(container)) {
        Item* item = handle.get();
        if (!Item::isLive(item))
            continue;
        if (std::find(std::begin(keptTypes), std::end(keptTypes), item->type()) != std::end(keptTypes)
            || destroyAllBut(avatar, item, depth + 1)) {
            keptSome = true;
            continue;
        }
        unequip(avatar, handle.get());
        handle.destroy();
    }
    return keptSome;
}

void clearInventory()
{
    NPCRecord* avatarRecord = getNpcRecord(0);
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    if (!avatarRecord || !avatar)
        return;
    destroyAllBut(*avatarRecord, avatar);
    refreshContainers();
}

QOMovementCon* avatarController()
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    return avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
}

// The avatar's showing pose: animation 1111 blended in over 150 ms at 1.1 times its speed, idling
// in 172, with its controller's ability bit 0x4000 off meanwhile.
constexpr std::int32_t showingAnimation = 1111;
constexpr std::int32_t showingIdle = 172;
constexpr std::int32_t showingBlendMs = 150;
constexpr float showingSpeed = 1.1f;
constexpr std::uint32_t showingClearedAbility = 0x4000;

void installTreasureHooks()
{
    SpecialTreasureHooks& hooks = SpecialTreasureHooks::get();
    hooks.avatarReady = [] {
        const NPCRecord* avatar = getNpcRecord(0);
        const QOMovementCon* controller = avatarController();
        return avatar && avatar->moverCount == 0 && controller && controller->isIdle();
    };
    hooks.beginShowing = [] {
        QOMovementCon* controller = avatarController();
        if (!controller)
            return;
        controller->resetCommands(true);
        controller->beginAnimationOverride();
        controller->setAbilities(controller->abilities() & ~showingClearedAbility);
        playItemAnimation(gameApp->getAvatar(), showingAnimation, showingBlendMs, showingSpeed, showingIdle);
    };
    hooks.endShowing = [] {
        if (QOMovementCon* controller = avatarController()) {
            controller->endAnimationOverride();
            controller->setAbilities(controller->abilities() | showingClearedAbility);
        }
    };
    hooks.addWeatherItem = [](Item* item) { weatherSystem.addBlocker(item); };
    hooks.removeWeatherItem = [](Item* item) { weatherSystem.removeBlocker(item); };
    hooks.displayPoint = [] {
        Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
        if (!avatar)
            return Vector3();
        const Vector3 facing = -Vector3(0.0f, 1.0f, 0.0f).rotated(avatar->getOrientation());
        return Vector3::fromPosition(avatar->getWorldPosition()) + facing * 25.0f + Vector3(0.0f, 0.0f, 84.0f);
    };
    hooks.clipDistances = [](float* far, float* middle) {
        if (gameApp && gameApp->worldView) {
            *far = gameApp->worldView->farClip();
            *middle = gameApp->worldView->middleClip();
        }
    };
    hooks.setClipDistances = [](float far, float middle) {
        if (gameApp && gameApp->worldView) {
            gameApp->worldView->setFarClipDistance(far);
            gameApp->worldView->setMiddleClipDistance(middle);
        }
    };
    hooks.startCamera = [] {
        Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
        WorldView* view = gameApp ? gameApp->worldView : nullptr;
        if (!avatar || !view)
            return;
        const WorldPoint at = avatar->getWorldPosition();
        auto* camera = new ScriptedCamera(view, at.x, at.y, at.z, view->yaw(), cameraPitch,
                                          static_cast<float>(view->getCameraDistance()), 0, 0, avatar);
        camera->setMode(spinMode, 6.0f, -0.3f);
    };
    hooks.endCamera = [] {
        if (gameApp && gameApp->camera && ScriptedCamera::running())
            gameApp->camera->deleteScriptedCamera(true);
    };
}

} // namespace gametriggereffects

void installTriggerEffectHooks()
{
    gametriggereffects::installTreasureHooks();
    TriggerEffectHooks& hooks = TriggerEffectHooks::get();
    hooks.relightView = [] {
        if (lightManager)
            lightManager->invalidateViewLighting(true, 0);
    };
    hooks.setViewRoll = [](float radians) {
        if (gameApp && gameApp->worldView)
            gameApp->worldView->setRoll(radians);
    };
    hooks.avatarInCombat = [] { return combatSystem && combatSystem->isAvatarInCombat(); };
    // The combat-mode key once, as the key map's "enter_combat" gives it.
    hooks.pressCombatKey = [] {
        if (avatarControl)
            avatarControl->requestWeaponToggle();
        else if (combatSystem)
            combatSystem->toggleAvatarWeapon();
    };
    hooks.openJournal = [] { openJournal(); };
    // The helm is a lying place of the bed family: taking it lays the avatar there at once, and
    // leaving it stands the avatar up as a click does. The helm is sought within 256 units.
    hooks.takeHelm = [] {
        if (avatarControl)
            avatarControl->lieInNearestBed(256);
    };
    hooks.leaveHelm = [] {
        if (avatarControl)
            avatarControl->getUp(true);
    };
    hooks.takeBelongings = gametriggereffects::takeBelongings;
    hooks.returnBelongings = gametriggereffects::returnBelongings;
    hooks.clearInventory = gametriggereffects::clearInventory;
    hooks.setInterfaceSounds = [](bool on) {
        GameViewGump* view = gameViewGump();
        if (view && view->interfaceBar)
            view->interfaceBar->setSoundsEnabled(on);
    };
    hooks.shrineStep = createShrineCleansing;
}
