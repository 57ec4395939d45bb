/*
 * Takes a copy of the present talk hooks, overwrites the ones the game serves and stores the set
 * back, then fills the spirit hooks in place. The lambdas look up the view, camera, clock, trigger
 * system and NPC table when they are called, so these need not exist at installation. While one of
 * them is missing, its hook does nothing or answers null or 0.
 */
#include "shell/GameTalkHooks.h"

#include "npc/NPCDataManager.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/SaveGameManager.h"
#include "shell/WorldClock.h"
#include "talk/TalkHooks.h"
#include "talk/dialogues/SpiritConversations.h"
#include "ui/DiaryNotes.h"
#include "ui/InterfaceBar.h"
#include "ui/MerchantPages.h"
#include "usecode/SpiritReturn.h"
#include "usecode/TriggerEffects.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemHandle.h"

void installTalkHooks()
{
    // Hooks another part of the game installed stay unless set here.
    TalkHooks hooks = talkHooks();
    hooks.appendDiaryLine = appendDiaryLine;
    hooks.openMerchantBuyPage = openMerchantBuyPage;
    hooks.openMerchantSellPage = openMerchantSellPage;
    hooks.hasGoodsForMerchant = hasGoodsForMerchant;
    hooks.barElementAvailable = [](int element) { return gameViewWorld().barElementAvailable(element); };
    hooks.playPickupSound = [](Item* item) { gameViewWorld().playPickupSound(item, 1); };
    hooks.enableMap = [](bool on) {
        if (GameViewGump* view = gameViewGump(); view && view->interfaceBar)
            view->interfaceBar->setMapAvailable(on);
    };
    hooks.triggerItem = [](Item* item, int which) {
        // An item without a script for the trigger has nothing to run.
        if (triggerSystem && TriggerSystem::scriptId(item, which) != 0)
            triggerSystem->triggerItem(item, which, 0);
    };
    hooks.runTriggerEffect = [](int effect, Item* item) { ::runTriggerEffect(effect, item); };
    hooks.scriptedCamera = []() -> const void* {
        return gameApp && gameApp->camera ? gameApp->camera->scriptedCamera() : nullptr;
    };
    // The remainder keeps the answer below one day: a timeOfDay equal to UnitsPerDay reads as 0.
    // The day number below is read separately and gets no carry from this.
    hooks.clockTimeOfDay = []() -> std::uint32_t { return worldClock ? worldClock->clock.timeOfDay % GameTime::UnitsPerDay : 0; };
    hooks.clockDay = []() -> std::int32_t { return worldClock ? worldClock->clock.day : 0; };
    // The avatar's position is the starting point of the search, so without a live avatar the item
    // is left where it is.
    hooks.dropNearAvatar = [](ItemHandle& item) {
        Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
        if (Item::isLive(avatar))
            findDropSpot(item, avatar->getWorldPosition(), gameViewWorld());
    };
    hooks.startSpiritReturn = [](Item* marker, Item* other, int npc) { new SpiritReturn(marker, other, npc); };
    // The assignments above changed a local copy; none of them counts until this call. The spirit
    // hooks below are reached by reference and change at once.
    setTalkHooks(hooks);

    // The called spirits: the NPC table moves them, the game view blocks use by clicking, saving is
    // locked, and the ritual waits for the spirit's talk.
    SpiritReturnHooks& spirits = SpiritReturnHooks::get();
    spirits.startConversation = startSpiritConversation;
    // A null answer also stands for a missing NPC table, so the caller can't take the result for
    // granted.
    spirits.moveNpc = [](int npc, int map, const WorldPoint& at) { return npcData ? npcData->moveNpc(npc, map, at) : nullptr; };
    spirits.setUseBlock = [](bool on) {
        if (GameViewGump* view = gameViewGump())
            view->useBlocked = on ? 1 : 0;
    };
    spirits.lockSaving = SaveGameManager::holdSaving;
}
