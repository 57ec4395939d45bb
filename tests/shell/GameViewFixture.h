/*
 * Sets up a complete game view for shell tests and runs its key commands without a window. SetUp
 * builds the map, item types, process table, key map and view, and hands the view to the
 * dispatcher; TearDown takes them apart and resets the globals they touched. CommandWorld sits
 * between the view and the world, answering from fields a test sets and logging what the view asks
 * for. Everything is in an unnamed namespace, so each source file that includes this gets its own
 * usedItems and npcBytes.
 */
#pragma once
// A game view over a one-map fast-area world with a types file of 6000 self-based types (coin
// piles based on gold, type 0 a container): the avatar is made on request, usecode events are
// recorded as used items, and key commands are run by name.

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include "Gumps/GumpDispatcher.h"
#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarCombatant.h"
#include "npc/NPCRecord.h"
#include "npc/NewPathfinder.h"
#include "npc/WeaponTable.h"
#include "ui/ContainerGump.h"
#include "ui/BackpackWindowGump.h"
#include "ui/ItemGump.h"
#include "ui/FrameMetricsGump.h"
#include "ui/HudElement.h"
#include "shell/debug/FrameMetrics.h"
#include "ui/InterfaceBar.h"
#include "ui/JournalBook.h"
#include "ui/ToolbeltGump.h"
#include "world/GoldAndArrows.h"
#include "world/ItemProperty.h"
#include "world/ItemServices.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WeatherSystem.h"
#include "effects/WorldEffects.h"
#include "scene/ScreenOverlay.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "shell/GameSettings.h"
#include "shell/GameViewCommands.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/KeymapManager.h"
#include "shell/PointerState.h"
#include "core/detail/LittleEndian.h"
#include "tests/support/TypeFileWriter.h"
#include "tests/world/FastAreaWorld.h"
#include "world/NpcRecords.h"
#include "world/Type.h"
#include "world/TypeNameManager.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

// Mostly answers from plain fields, but equipWeapon, playPickupSound and the fallback of
// equippedItemUnderPointer still call GameViewWorld, so its real behaviour runs and is only
// steered or recorded here.
struct CommandWorld : GameViewWorld {
    ViewState state;
    Item* avatar = nullptr;
    Item* equippedUnderPointer = nullptr;
    ViewState& viewState() override { return state; }
    bool hasControlledObject() override { return true; }
    bool avatarPlayerControlled() override { return true; }
    bool avatarScriptHeld() override { return false; }
    Item* avatarItem() override { return avatar; }
    // The avatar's body stands in the fast area exactly while the test made one.
    bool avatarHasCombatant() override { return avatar != nullptr; }
    // A null equippedUnderPointer means no override: the base world then does its own search.
    Item* equippedItemUnderPointer() override
    {
        return equippedUnderPointer ? equippedUnderPointer : GameViewWorld::equippedItemUnderPointer();
    }
    // The index passed to screenOverlay is not checked, so it must stay within 0 to 7.
    std::array<ScreenOverlay, 8> overlays;
    std::uint32_t targetFlags = 0;
    Item* underPointer = nullptr;
    bool rayHits = false;
    Vector3 rayStop;
    int scriptedEnds = 0;
    std::uint32_t cameraTargetFlags() override { return targetFlags; }
    Item* elementItemUnderPointer() override { return underPointer; }
    Vector3 eyePosition() override { return Vector3(0.0f, 0.0f, 1000.0f); }
    // The ray's two points are ignored, and stop is written even when rayHits is false, so a miss
    // also hands back rayStop.
    bool traceRay(const Vector3&, const Vector3&, Vector3& stop) override
    {
        stop = rayStop;
        return rayHits;
    }
    void endScriptedControl() override { ++scriptedEnds; }
    // Weapon changes: refused, or deferred with the pending action recorded.
    bool refuseWeapons = false;
    // Takes effect only on a change that was accepted; a refused one is never deferred.
    bool deferWeapons = false;
    int pendingCallback = 0;
    // Starts at -1, so a recorded value of 0 can be told from no call at all.
    int pendingValue = -1;
    // The test's avatar has no combatant: weapon changes are left to refuseWeapons.
    bool canChangeWeapon() override { return true; }
    bool equipWeapon(ItemHandle& weapon, std::array<ItemHandle, 3>& displaced, bool& deferred) override
    {
        // Refuses before the base is called, so displaced and deferred stay as the caller passed
        // them.
        if (refuseWeapons)
            return false;
        const bool accepted = GameViewWorld::equipWeapon(weapon, displaced, deferred);
        // Replaces the base's own answer: with deferWeapons false an accepted change counts as
        // immediate, whatever the base reported.
        deferred = accepted && deferWeapons;
        return accepted;
    }
    // Keeps just the latest call; an earlier pending action is overwritten.
    void setPendingAction(int callback, int value) override
    {
        pendingCallback = callback;
        pendingValue = value;
    }
    // The items whose pickup sound the bar was asked to play, in order.
    std::vector<Item*> pickupSounds;
    void playPickupSound(Item* item, int flags) override
    {
        pickupSounds.push_back(item);
        GameViewWorld::playPickupSound(item, flags);
    }
    ScreenOverlay* screenOverlay(int index) override { return &overlays[std::size_t(index)]; }
    void setPointerVisible(bool) override {}
    void moveSystemCursor(int, int) override {}
    void pointerMoved(int, int) override {}
};

// Lives at namespace scope because the dispatchEvent hook captures nothing. SetUp empties it, so a
// test sees its own uses only.
std::vector<Item*> usedItems;
// One block with the records end to end: record n starts at n * recordSize.
std::array<std::uint8_t, NpcRecords::count * NpcRecords::recordSize> npcBytes{};

// A spell of its number's procType that does nothing until it ends.
struct StubSpell : Spell {
    // The type is set in the body, after the Spell constructor has run, so it replaces whatever
    // that left there. Spell 5, for example, gets 111.
    StubSpell(int spell, Item* caster) : Spell(spell, caster, nullptr, 0, -1, 0) { procType = 106 + spell; }
    void run() override {}
};

// Builds the three states a handler can see: a first press has Press alone, an auto-repeat has
// Press and Repeat, and a release has Repeat alone. The repeat argument makes no difference to a
// release.
inline GumpEvent keyEvent(bool press, bool repeat)
{
    GumpEvent event(GumpEvent::Key, 0, 0, 0, nullptr, nullptr, 0);
    event.modifiers = (press ? GumpEvent::Press : 0u) | (repeat || !press ? GumpEvent::Repeat : 0u);
    return event;
}

class GameViewFixture : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap}, 64);
        // A fatal assertion inside buildWorld only leaves buildWorld, so this check stops SetUp as
        // well. The test body is then skipped, but TearDown still runs.
        ASSERT_FALSE(HasFatalFailure());
        // Types up to the armour's, coin piles based on gold; the avatar keeps its possessions here.
        std::vector<Type> types = testsupport::selfBasedTypes(6000);
        // The table's type numbers index the vector unchecked, so they must stay below 6000.
        for (const PileRow& row : CoinPileTable)
            types[row.type].baseType = MapItemStore::goldBaseType;
        // makeAvatar creates its item with type 0, so this flag is what makes the avatar a
        // container.
        types[0].flags |= Type::flagContainer;
        testsupport::writeTypesFile(folder.file("types6000.dat"), types);
        ASSERT_TRUE(Type::init(folder.file("types6000.dat")));
        // Record 0 alone gets the map flag, at byte 72; the other records stay all zero.
        npcBytes.fill(0);
        detail::storeU32(npcBytes.data() + 72, NpcRecords::flagBelongsToMap);
        // The second source answers null for every number, so no record leads to an item.
        NpcRecords::setSources([](int n) { return npcBytes.data() + std::size_t(n) * NpcRecords::recordSize; },
                               [](int) -> Item* { return nullptr; });
        currentItemStore = maps[FirstMap]->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        initProcessTable();
        // The pointer state is global: without this, a sensitivity or cursor position changed by
        // one test would carry over to the next.
        pointerState = PointerState();
        keymap.load();
        registerGameViewCommands(&keymap);
        view = new GameViewGump(world);
        // From here the dispatcher holds the view as a root; TearDown drops it through
        // removeAllRoots, and nothing here deletes it.
        dispatcher.pushGump(view);
        view->initInterface(&keymap);
        resetNpcTable();
        wornArmourSets.fill(0);
        usedItems.clear();
        ItemServices::get().dispatchEvent = [](Item* item, int, Item*, int) {
            usedItems.push_back(item);
            return 0;
        };
    }

    // The item comes from placeItem, not createItem, so both calls must be given the same
    // position.
    Item* make(std::uint16_t type, std::int32_t x, std::int32_t y)
    {
        currentItemStore->createItem(type, 0, x, y, 0, Item::flagSolid);
        return currentItemStore->placeItem(x, y, 0, nullptr);
    }

    // Gives the types a name entry with an inventory picture, which items need to go into
    // containers; the names last until the test ends.
    void nameTypes(std::initializer_list<int> named, std::int16_t picture = 7117)
    {
        // One entry for each of the 6000 types; those not named stay empty. Named types must be
        // below 6000.
        std::vector<std::vector<std::uint8_t>> entries(6000);
        for (int type : named)
            entries[static_cast<std::size_t>(type)] = testsupport::typeNameEntry(1, picture, "thing");
        testsupport::writeTypeNameFile(folder.file("typename.flx"), entries);
        typeNames = std::make_unique<TypeNameManager>(folder.file("typename.flx"));
        ASSERT_TRUE(typeNames->open(false));
    }

    // Until this is called the world has no avatar and avatarHasCombatant answers false. A failed
    // assertion leaves only this method, so the calling test goes on.
    void makeAvatar()
    {
        currentItemStore->createItem(0, 0, 1000, 1000, 0, Item::flagSolid);
        world.avatar = currentItemStore->placeItem(1000, 1000, 0, nullptr);
        ASSERT_NE(world.avatar, nullptr);
    }

    // Calls the handler directly, past bindings and dispatcher, with a first press carrying the
    // key code. The name must be a registered command, because the lookup result is used
    // unchecked; run also accepts unregistered ones.
    int runKey(const char* name, int key)
    {
        GumpEvent event = keyEvent(true, false);
        event.key = static_cast<std::uint32_t>(key);
        return keymap.findCommand(name)->handler(&event);
    }

    // Counts direct children only, not gumps nested inside them.
    int childrenOfKind(std::uint32_t kind) const
    {
        int count = 0;
        for (Gump* child = view->children.first(); child; child = GumpList::after(child))
            count += child->kind() == kind ? 1 : 0;
        return count;
    }

    // Gumps, processes and particles go while the item store and handle table still stand, so any
    // item handles they hold are released into a live table. The store is detached after that, and
    // the world goes last.
    void TearDown() override
    {
        typeNames.reset();
        // The hooks cleared here are global and would otherwise go on answering in later tests.
        ItemServices::get().dispatchEvent = nullptr;
        NpcRecords::setSources(nullptr, nullptr);
        NPCRecord::setEquipmentModelSources(nullptr, nullptr);
        resetNpcTable();
        // Comes after the model sources are cleared, so it cannot draw on a test's models.
        resolveHardPoints();
        wornArmourSets.fill(0);
        dispatcher.removeAllRoots();
        killAllProcesses();
        initProcessTable();
        // The particles a test started hold handles of this world's items: freed with it, they
        // cannot release rows of a later game's handle table.
        Poof::freeAll();
        QOMovementCon::setControllerLookup(nullptr);
        weatherSystem.windStrength = 0;
        weatherSystem.sunColourOverride = 0;
        ItemHandleTable::setCurrentStore(nullptr);
        currentItemStore = nullptr;
        tearDownWorld();
    }

    // Looks among the registered commands first, then among the unregistered ones. An unknown name
    // is a non-fatal failure that returns 0, so the test carries on. The defaults make a first
    // press.
    int run(const char* name, bool press = true, bool repeat = false)
    {
        const KeyCommand* command = keymap.findCommand(name);
        KeyCommandHandler handler = command ? command->handler : findUnregisteredGameViewCommand(name);
        EXPECT_NE(handler, nullptr) << name;
        const GumpEvent event = keyEvent(press, repeat);
        return handler ? handler(&event) : 0;
    }

    GumpDispatcher dispatcher;
    KeymapManager keymap;
    CommandWorld world;
    GameViewGump* view = nullptr;
    std::unique_ptr<TypeNameManager> typeNames;
};

} // namespace
