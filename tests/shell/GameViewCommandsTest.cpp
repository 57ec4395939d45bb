/*
 * Feeds key commands, mouse events and picks to the game view and reads back what they change in
 * the weather, lights, interface bar, worn armour, equipment and effects. Commands go in by name
 * through run; drags either call the view's itemDrag directly or post events that take effect when
 * the dispatcher runs. Much of the state is global, such as the settings, the worn armour sets and
 * NPC record 0, so several tests put back what they set. Tests that use the avatar or its record
 * call makeAvatar first.
 */
#include "tests/shell/GameViewFixture.h"

#include "shell/GameUsecodeWorld.h"

namespace {

using GameViewCommandsTest = GameViewFixture;

// At file level so that the controller lookup can be a lambda without captures.
QOMovementCon* flyingController = nullptr;

TEST_F(GameViewCommandsTest, FlushSpellsEndsTheAvatarsSpellsAndForgetsThoseThatAreGone)
{
    MagicManager magic;
    makeAvatar();
    Item* npc = make(7, 1200, 1000);
    // Three cases for the flush: a spell of the avatar, a running spell of someone else, and one
    // that has already ended.
    auto* eye = new StubSpell(MagicManager::WizardEye, world.avatar);
    auto* other = new StubSpell(3, npc);
    auto* gone = new StubSpell(5, npc);
    // The qualified call runs the base class's terminate and skips any override, so the spell ends
    // without spell-specific handling before the flush meets it.
    gone->Process::terminate();
    EXPECT_TRUE(world.wizardEyeActive());

    // The second argument tells a press from a release and the third marks an auto-repeat. A call
    // with the name alone is a fresh press.
    run("flush_spells", true, true);  // an auto-repeat does nothing
    EXPECT_FALSE(eye->hasFlag(Process::FlagTerminated));
    run("flush_spells");
    EXPECT_TRUE(eye->hasFlag(Process::FlagTerminated));
    EXPECT_FALSE(other->hasFlag(Process::FlagTerminated));
    EXPECT_FALSE(world.wizardEyeActive());
    // Only the NPC's running spell is left: the avatar's was ended, and the one that had already
    // ended was dropped from the list.
    ASSERT_EQ(magic.activeSpells().size(), 1u);
    EXPECT_EQ(magic.activeSpells().front().pid, other->getPid());
}

TEST_F(GameViewCommandsTest, WindGrowsByFiftyUpTo255OnPresses)
{
    // The first press gives 180 + 50 = 230. The next would give 280 and stops at 255.
    weatherSystem.windStrength = 180;
    run("toggle_wind");
    EXPECT_EQ(weatherSystem.windStrength, 230);
    run("toggle_wind", false);
    run("toggle_wind");
    EXPECT_EQ(weatherSystem.windStrength, 255);
}

TEST_F(GameViewCommandsTest, AvatarFlightTogglesTravelTypeAndTheNoCollisionFlag)
{
    makeAvatar();
    auto* controller = new QOMovementCon;
    flyingController = controller;
    // The lookup returns this controller for whatever handle it is asked about, so the command
    // finds it without a real movement process for the avatar.
    QOMovementCon::setControllerLookup([](const ItemHandle&) { return flyingController; });

    run("toggle_avatar_fly");
    EXPECT_EQ(controller->getTravelType(), QOMovementCon::FLY);
    EXPECT_TRUE((controller->abilities() & QOMovementCon::NoCollis));
    // The release must not toggle, or one tap of the key would switch flight on and straight off
    // again.
    run("toggle_avatar_fly", false);
    EXPECT_EQ(controller->getTravelType(), QOMovementCon::FLY);
    run("toggle_avatar_fly");
    EXPECT_EQ(controller->getTravelType(), QOMovementCon::WALK);
    EXPECT_FALSE((controller->abilities() & QOMovementCon::NoCollis));
}

TEST_F(GameViewCommandsTest, LightQualityKeysSetTheLightManagersParameters)
{
    LightManager lights;
    // The lowest preset is expected one above the two skip settings, 4 giving 5 and 2 giving 3,
    // while the quality stays at the setting. The two skip settings differ so that a mix-up would
    // show.
    gameSettings.lightingSkipFrames.value = 4;
    gameSettings.avatarSkipFrames.value = 2;
    gameSettings.lightQuality.value = 2;

    run("lowest_light_quality");
    EXPECT_EQ(lights.skipFrames, 5);
    EXPECT_EQ(lights.avatarSkipFrames, 3);
    EXPECT_EQ(lights.lightQuality, 2);

    run("low_light_quality");
    EXPECT_EQ(lights.qualityIndex, 13);
    EXPECT_EQ(lights.skipFrames, 3);
    EXPECT_FLOAT_EQ(lights.moveDelta, 50.0f);
    run("medium_light_quality");
    EXPECT_EQ(lights.qualityIndex, 43);
    EXPECT_EQ(lights.lightQuality, 3);
    EXPECT_EQ(lights.qualityLevel, 4);

    run("high_light_quality");
    EXPECT_EQ(lights.maxCount, 100);
    EXPECT_EQ(lights.skipFrames, 1);
    EXPECT_EQ(lights.avatarSkipFrames, 1);
    EXPECT_FLOAT_EQ(lights.moveDelta, 2.0f);
    EXPECT_EQ(lights.flickerEnabled, 1);
    EXPECT_EQ(lights.flickerRange, 500);
    EXPECT_EQ(lights.lightQuality, 3);
    EXPECT_EQ(lights.waterShading, 1);
    // The settings are global, so they are set back to 2 for the tests that follow.
    gameSettings.lightingSkipFrames.value = 2;
    gameSettings.avatarSkipFrames.value = 2;
    gameSettings.lightQuality.value = 2;
}

TEST_F(GameViewCommandsTest, SunColourKeysMoveOneComponentOnEveryEventWithinByteRange)
{
    // Index 0 is red and index 2 blue. Both start one short of their limit, so the repeat and the
    // release would push them past it: red has to hold at 255 and blue at 0.
    weatherSystem.sunColour[0] = 254;
    weatherSystem.sunColour[2] = 1;
    run("sun_red_up");
    run("sun_red_up", true, true);
    run("sun_red_up", false);
    run("sun_blue_down");
    run("sun_blue_down", false);
    EXPECT_EQ(weatherSystem.sunColour[0], 255);
    EXPECT_EQ(weatherSystem.sunColour[2], 0);
    // The keys' colour outlives the next lighting update.
    EXPECT_EQ(weatherSystem.sunColourOverride, 1);
    weatherSystem.lastLightingTime = 43200;
    weatherSystem.updateLighting();
    EXPECT_EQ(weatherSystem.sunColour[0], 255);
    EXPECT_EQ(weatherSystem.sunColour[2], 0);
}

TEST_F(GameViewCommandsTest, WalkSpeedKeysScaleTheLookSensitivityOnFreshPresses)
{
    // The keymap has no command of this name, yet run must still get it handled.
    EXPECT_EQ(keymap.findCommand("walkspeed_increase"), nullptr);
    const float start = pointerState.lookSensitivity;
    run("walkspeed_increase");
    run("walkspeed_increase", false);
    run("walkspeed_increase", true, true);
    // Only the fresh press counts. Had the release and the repeat counted too, the factor would be
    // 1.25 cubed, about 1.95.
    EXPECT_FLOAT_EQ(pointerState.lookSensitivity, start * 1.25f);
    run("walkspeed_decrease");
    // A decrease undoes an increase exactly, so pressing the two in turn does not make the
    // sensitivity drift.
    EXPECT_FLOAT_EQ(pointerState.lookSensitivity, start);
}

TEST_F(GameViewCommandsTest, BarKeysCycleTheModeAndSwitchTheArmourAndWeaponBars)
{
    makeAvatar();
    InterfaceBar& bar = *view->interfaceBar;
    // Nine elements and the toolbelt, a window.
    EXPECT_EQ(childrenOfKind(HudElement::Kind), InterfaceBar::ElementCount - 2);
    EXPECT_NE(view->interfaceBar->toolbelt(), nullptr);
    bar.setAvailable(5, true);
    EXPECT_TRUE(bar.isShown(5));
    // Without hit points the mode stays.
    run("toggle_mainUI");
    EXPECT_EQ(bar.getMode(), 0);
    // Hit points are what lets the key change the mode; the press before this line left it at 0.
    getNpcRecord(0)->hitPoints = 10;
    // Indexed by step and not by mode, with entry 0 unused. Steps 1, 2 and 3 lead to modes 1, 2
    // and 0, so element 5 is hidden in mode 2 alone.
    const bool shownPerMode[] = {false, true, false, true};
    for (int step = 1; step <= 3; ++step) {
        run("toggle_mainUI");
        EXPECT_EQ(bar.getMode(), step % 3);
        EXPECT_EQ(bar.isShown(5), shownPerMode[step]) << step;
        // The bar's answer and the element's own visibility have to agree, since the element is
        // what gets drawn.
        EXPECT_EQ(bar.getElement(5)->visibility() != 0, shownPerMode[step]);
    }
    // Element 3 is not available yet, so this press cannot show it. It must not leave it switched
    // off either: making it available shows it at once.
    run("toggle_equipmentUI");
    EXPECT_FALSE(bar.isShown(3));
    bar.setAvailable(3, true);
    EXPECT_TRUE(bar.isShown(3));
    run("toggle_equipmentUI");
    EXPECT_FALSE(bar.isShown(3));
    run("toggle_equipmentUI");
    EXPECT_TRUE(bar.isShown(3));
    // The spellbook brings the mana bar, the journal the health bar.
    bar.setAvailable(8, true);
    EXPECT_TRUE(bar.isAvailable(0));
}

// The usecode world's armour look runs with the bar's sounds off and leaves them as they were;
// its availability answers are the bar's.
TEST_F(GameViewCommandsTest, UsecodeArmourLookMutesTheBarAndAvailabilityIsTheBars)
{
    // Static, so that the lambda below can reach it without a capture. It would keep its entries
    // if the test were repeated, hence the clear.
    static std::vector<bool> soundsDuringLook;
    soundsDuringLook.clear();
    // Stands in for the model source and notes whether the bar's sounds were on at the moment the
    // look was applied. It returns no model.
    setArmourModelSources(nullptr, [] {
        soundsDuringLook.push_back(gameViewGump()->interfaceBar->soundsEnabled());
        return static_cast<Element*>(nullptr);
    });
    InterfaceBar& bar = *view->interfaceBar;
    GameUsecodeWorld& usecodeWorld = GameUsecodeWorld::instance();
    // The first look is set with sounds on and the second with sounds off. Switching them on
    // unconditionally afterwards would pass the first check and fail the second.
    usecodeWorld.setAvatarArmourLook(2);
    EXPECT_TRUE(bar.soundsEnabled());
    bar.setSoundsEnabled(false);
    usecodeWorld.setAvatarArmourLook(0);
    EXPECT_FALSE(bar.soundsEnabled());
    setArmourModelSources(nullptr, nullptr);
    // One entry for each look, both muted.
    EXPECT_EQ(soundsDuringLook, (std::vector<bool>{false, false}));

    EXPECT_FALSE(usecodeWorld.isHudElementAvailable(InterfaceBar::Compass));
    bar.setAvailable(InterfaceBar::Compass, true);
    EXPECT_TRUE(usecodeWorld.isHudElementAvailable(InterfaceBar::Compass));
    // This element counts as available although the test never made it so, unlike the compass
    // above.
    EXPECT_TRUE(usecodeWorld.isHudElementAvailable(InterfaceBar::Breath));
}

TEST_F(GameViewCommandsTest, BeltKeysUseTheirSlotUnlessTheAvatarIsBusy)
{
    makeAvatar();
    nameTypes({1300});
    view->interfaceBar->setAvailable(InterfaceBar::Toolbelt, true);
    ToolbeltGump* belt = view->interfaceBar->toolbelt();
    ASSERT_NE(belt, nullptr);
    std::vector<ItemHandle> tools;
    for (int n = 0; n < 3; ++n) {
        // The tools fill the belt in order, so slot n holds tools[n].
        tools.emplace_back(make(1300, 1100 + 100 * n, 1000));
        tools.back().setProperty(62, 1);  // a use script: usable
        ASSERT_TRUE(world.toolbeltTake(tools.back().get()));
    }
    // An item taken into the belt is contained in the avatar and no longer lies in the world.
    EXPECT_EQ(tools[2].get()->getContainer(), world.avatar);
    // The number is the key's code, from 112 for F1 to 116 for F5. F3 means the third slot, index
    // 2.
    runKey("shortcut_beltF3", 114);
    ASSERT_EQ(usedItems.size(), 1u);
    EXPECT_EQ(usedItems[0], tools[2].get());
    runKey("shortcut_beltF5", 116);  // an empty slot
    // This flag makes the avatar busy. The first slot does hold a tool, so it is the flag alone
    // that keeps F1 from using it.
    getNpcRecord(0)->flags |= 0x20;
    runKey("shortcut_beltF1", 112);
    EXPECT_EQ(usedItems.size(), 1u);
}

TEST_F(GameViewCommandsTest, TheInventoryKeyOpensAndClosesTheBackpackAndTheHandFollows)
{
    makeAvatar();
    // The backpack is not available yet, so the key opens nothing.
    run("activate_inventory");
    EXPECT_EQ(findBackpackGump(view), nullptr);
    view->interfaceBar->setAvailable(InterfaceBar::Backpack, true);
    run("activate_inventory");
    ASSERT_NE(findBackpackGump(view), nullptr);
    EXPECT_EQ(world.viewState().getMode(), 1);
    run("activate_inventory");
    // Opening shows at once, but closing is completed by the dispatcher, so it has to run before
    // the window is looked for.
    dispatcher.run();
    EXPECT_EQ(findBackpackGump(view), nullptr);
    EXPECT_EQ(world.viewState().getMode(), 0);
}

TEST_F(GameViewCommandsTest, PauseOpensOneJournalOnceTheJournalIsAvailable)
{
    run("pause");
    EXPECT_EQ(currentBook, nullptr);
    view->interfaceBar->setAvailable(InterfaceBar::Journal, true);
    run("pause");
    JournalBook* book = currentBook;
    ASSERT_NE(book, nullptr);
    // A second press keeps the open journal. The pointer check alone would miss an extra window,
    // so the children are counted as well.
    run("pause");
    EXPECT_EQ(currentBook, book);
    EXPECT_EQ(childrenOfKind(JournalBook::Kind), 1);
}

// One coin taken out of the backpack and let go over the world is one coin on the ground.
TEST_F(GameViewCommandsTest, GoldDraggedOutOfTheBackpackLandsWithItsCount)
{
    makeAvatar();
    view->interfaceBar->setAvailable(InterfaceBar::Backpack, true);
    ASSERT_NE(currentItemStore->addToContainer(world.avatar, make(MapItemStore::goldBaseType, 1000, 1000), nullptr, false),
              nullptr);
    EXPECT_EQ(getAvatarGold(world.avatar), 1);
    run("activate_inventory");
    ContainerGump* backpack = findBackpackGump(view);
    ASSERT_NE(backpack, nullptr);
    // The point of the world under the pointer is set by hand, as the coin is let go over the
    // world and needs a place to land.
    world.state.setPickedPoint(Vector3(1500.0f, 1500.0f, 0.0f));
    const ContainerCell& cell = backpack->cells()[0];
    // Ten units in from the cell's corner, so that the press falls inside the first cell, where
    // the coin is.
    const int x = backpack->rect.left + cell.left + 10;
    const int y = backpack->rect.top + cell.top + 10;
    // Pressed in its cell and moved out of every window, the coin goes to the world drag.
    for (GumpEvent event : {GumpEvent(GumpEvent::LeftDown, x, y, 0, nullptr, nullptr, 0),
                            GumpEvent(GumpEvent::Move, 600, 20, 0, nullptr, nullptr, 0)}) {
        // The button counts as held during both events; without it the move would be plain pointer
        // movement and not a drag.
        event.modifiers = GumpEvent::LeftHeld;
        // Each event is delivered before the next is posted, so the press has picked up the coin
        // by the time the pointer leaves the window.
        dispatcher.postNotify(event);
        dispatcher.run();
    }
    EXPECT_TRUE(view->isDragging());
    // While it is dragged the coin no longer counts as the avatar's gold.
    EXPECT_EQ(getAvatarGold(world.avatar), 0);
    dispatcher.postNotify(GumpEvent(GumpEvent::LeftUp, 600, 20, 0, nullptr, nullptr, 0));
    dispatcher.run();
    // Adds up the pile counts of live items that are in no container. A total of 1 shows that the
    // coin was neither lost nor doubled on its way.
    std::uint32_t coins = 0;
    for (std::int32_t link = 0; link < 4096; ++link)
        if (Item* item = currentItemStore->recordAtLink(link); Item::isLive(item) && !item->isContained())
            coins += getCoinPileCount(item);
    EXPECT_EQ(coins, 1u);
}

TEST_F(GameViewCommandsTest, ArmourIsWornAndTakenOffByPieceAndWeaponsDisplaceWhatTheyReplace)
{
    makeAvatar();
    RegistryManager registry;
    // Gives the body nodes their names. Taking armour off goes by node number, 40 for the torso
    // and 41 for the head.
    registry.loadText("40 TORSO\r\n41 HEAD\r\n");
    // A set-3 chest over a worn set-3 chest: the old one comes back at height 20000.
    wornArmourSets[4] = 3;
    ItemHandle chest(make(4638, 1200, 1200));
    std::vector<ItemHandle> removed;
    wearArmourPiece(chest, removed);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].get()->type(), 4638);
    // The old piece takes its x and y from the chest being put on.
    EXPECT_EQ(removed[0].get()->getWorldPosition(), WorldPoint(1200, 1200, 20000));
    EXPECT_EQ(wornArmourSets[4], 3);
    // Type 4957 covers gauntlets, vambraces and chest at once; taking it off at the torso clears
    // all three and makes the item out of sight above the avatar.
    ItemHandle gauntlets(make(4957, 1300, 1300));
    removed.clear();
    wearArmourPiece(gauntlets, removed);
    // Entries 1, 3 and 4 now hold set 9. Entry 4 is the chest, so the set 3 worn there has been
    // replaced.
    EXPECT_EQ((std::array<int, 6>{0, 9, 0, 9, 9, 0}), wornArmourSets);
    ItemHandle off;
    // Nothing is worn on the head, so there is nothing to take off and the call fails.
    EXPECT_FALSE(takeOffArmourAt(41, WorldPoint(1000, 1000, 0), off));
    ASSERT_TRUE(takeOffArmourAt(40, WorldPoint(1000, 1000, 0), off));
    EXPECT_EQ(off.get()->type(), 4957);
    EXPECT_EQ(off.get()->getWorldPosition().z, 30000);
    EXPECT_EQ((std::array<int, 6>{}), wornArmourSets);

    // A sword in the weapon hand, then another weapon for that hand displaces it; the shield stays.
    NPCRecord& avatar = *getNpcRecord(0);
    std::array<ItemHandle, 3> displaced;
    // Starts as true so that the false expected below must have been written by the call.
    bool deferred = true;
    ItemHandle sword(make(1042, 1400, 1400));
    ItemHandle shield(make(752, 1400, 1500));
    ItemHandle axe(make(2640, 1400, 1600));
    ASSERT_TRUE(equipAvatarWeapon(avatar, sword, displaced, deferred));
    EXPECT_FALSE(deferred);
    // The shield goes into slot 6 and the sword keeps slot 1, as they do not compete for a hand.
    ASSERT_TRUE(equipAvatarWeapon(avatar, shield, displaced, deferred));
    EXPECT_EQ(avatar.getEquipped(1), sword.get());
    EXPECT_EQ(avatar.getEquipped(6), shield.get());
    // Property 116 is 1 while an item is equipped and back to 0 once it is displaced, as the sword
    // shows below.
    EXPECT_EQ(shield.getProperty(116), 1);
    ASSERT_TRUE(equipAvatarWeapon(avatar, axe, displaced, deferred));
    EXPECT_EQ(avatar.getEquipped(1), axe.get());
    EXPECT_EQ(avatar.getEquipped(6), shield.get());
    // Displaced items come back from the front of the array. Only the sword had to give way, so
    // the second entry is empty.
    EXPECT_EQ(displaced[0].get(), sword.get());
    EXPECT_EQ(displaced[1].get(), nullptr);
    EXPECT_EQ(sword.getProperty(116), 0);
    // This type is no weapon, so the call refuses it.
    ItemHandle stone(make(1300, 1400, 1700));
    EXPECT_FALSE(equipAvatarWeapon(avatar, stone, displaced, deferred));
}

// An item taken out of an equipment slot by dragging the avatar goes back into it when the drag
// is put back, and stays out of it when let go elsewhere.
TEST_F(GameViewCommandsTest, AnEquippedItemDraggedOffTheAvatarGoesBackOrDown)
{
    makeAvatar();
    ItemHandle sword(make(1042, 1200, 1200));
    getNpcRecord(0)->equipItem(1, sword.get());
    // Tells the test world which equipped item lies under the pointer. Without it, a drag on the
    // avatar would have no item to take.
    world.equippedUnderPointer = sword.get();
    const GumpEvent at(GumpEvent::Move, 320, 240, 0, nullptr, nullptr, 0);
    ASSERT_TRUE(view->itemDrag.begin(world.avatar, at));
    EXPECT_EQ(view->itemDrag.fromEquipment, 1);
    EXPECT_EQ(view->itemDrag.equipSlot, 1);
    EXPECT_TRUE(getNpcRecord(0)->isSlotEmpty(1));
    // While held, the item is parked far above the world and its slot is already empty.
    EXPECT_EQ(sword.get()->getWorldPosition().z, 30000);
    EXPECT_TRUE(view->itemDrag.returnItem());
    EXPECT_EQ(getNpcRecord(0)->getEquipped(1), sword.get());

    ASSERT_TRUE(view->itemDrag.begin(world.avatar, at));
    // False here does not mean that the item is still held: the slot stays empty and the held
    // property is back to 0.
    EXPECT_FALSE(view->itemDrag.release(at));
    EXPECT_TRUE(getNpcRecord(0)->isSlotEmpty(1));
    EXPECT_EQ(sword.getProperty(ItemDrag::PropertyHeld), 0);
}

// A body model with a hand holding the weapon hard point, and a one-node model for every item.
Element* testBody = nullptr;
constexpr std::int32_t HandNode = 50;
// Has to match the number given to HARD_1 in the registry text below, since that is how a slot
// finds its node.
constexpr std::int32_t HardPointNode = 51;
constexpr std::int32_t SwordNode = 52;

// Builds a new model on each call, so that two equipped items never share a node.
Element* itemModel(int)
{
    auto* model = new Element;
    auto node = std::make_unique<ElementInstance>();
    node->nameId = SwordNode;
    model->setRoot(std::move(node));
    return model;
}

// Equipment is shown at its slot's hard point on the avatar's body; a pick of that model drags the
// item off the avatar, taking the model off the body, and putting it back shows it again.
TEST_F(GameViewCommandsTest, AnEquippedItemIsShownOnTheBodyAndDraggedOffWhereThePickHitIt)
{
    makeAvatar();
    RegistryManager registry;
    registry.loadText("51 HARD_1\r\n53 HARD_8\r\n");
    // The hard points are looked up by name, so the registry text has to be loaded first.
    resolveHardPoints();
    Element body;
    body.item = world.avatar;
    auto hand = std::make_unique<ElementInstance>();
    hand->nameId = HandNode;
    auto point = new ElementInstance;
    point->nameId = HardPointNode;
    // The point names its parent by id, so the hand must already be in the body when addNode is
    // called.
    point->parentNameId = HandNode;
    body.setRoot(std::move(hand));
    ASSERT_TRUE(body.addNode(point));
    testBody = &body;
    // Every item gets the one-node model, but only record 0, the avatar, has a body to show it on.
    NPCRecord::setEquipmentModelSources(itemModel, [](const NPCRecord& r) { return r.getIndex() == 0 ? testBody : nullptr; });

    NPCRecord& avatar = *getNpcRecord(0);
    ItemHandle sword(make(1042, 1200, 1200));
    ItemHandle shield(make(752, 1200, 1300));
    ItemHandle arrows(make(2060, 1200, 1400));
    // The sources have to be set before this, because equipping is what puts the model on the
    // body.
    avatar.equipItem(1, sword.get());
    avatar.equipItem(6, shield.get());     // its hard point is not on this body
    avatar.equipItem(NPCRecord::quiverSlot, arrows.get());
    // A slot's entry is the instance number of the node shown for it, and 0 when nothing is shown.
    ASSERT_NE(avatar.equipmentNodes[1], 0u);
    EXPECT_EQ(avatar.equipmentNodes[6], 0u);
    EXPECT_EQ(avatar.equipmentNodes[NPCRecord::quiverSlot], 0u);
    const std::uint32_t shown = avatar.equipmentNodes[1];
    ElementInstance* model = body.findNodeByInstance(nullptr, shown);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nameId, SwordNode);
    EXPECT_EQ(model->parent, point);

    // A pick of the body's own node, or of another model, finds no equipped item.
    const GumpEvent at(GumpEvent::Move, 320, 240, 0, nullptr, nullptr, 0);
    world.state.setPicks(Vector3(), &body, world.avatar, 0, 0, HandNode, 0);
    EXPECT_EQ(world.equippedItemUnderPointer(), nullptr);
    Element other;
    // Node and instance are right but the model is not the avatar's body, so the model has to be
    // compared as well.
    world.state.setPicks(Vector3(), &other, world.avatar, 0, 0, SwordNode, std::int32_t(shown));
    EXPECT_EQ(world.equippedItemUnderPointer(), nullptr);

    world.state.setPicks(Vector3(), &body, world.avatar, 0, 0, SwordNode, std::int32_t(shown));
    EXPECT_EQ(world.equippedItemUnderPointer(), sword.get());
    ASSERT_TRUE(view->itemDrag.begin(world.avatar, at));
    EXPECT_EQ(view->itemDrag.fromEquipment, 1);
    EXPECT_EQ(view->itemDrag.equipSlot, 1);
    EXPECT_EQ(view->itemDrag.heldItem.get(), sword.get());
    EXPECT_TRUE(avatar.isSlotEmpty(1));
    EXPECT_EQ(avatar.equipmentNodes[1], 0u);
    // The node is searched for by instance and by name, so a copy left under another instance
    // number would be found too.
    EXPECT_EQ(body.findNodeByInstance(nullptr, shown), nullptr);
    EXPECT_EQ(body.findNode(SwordNode, nullptr, 0), nullptr);
    EXPECT_EQ(sword.get()->getWorldPosition().z, 30000);

    EXPECT_TRUE(view->itemDrag.returnItem());
    EXPECT_EQ(avatar.getEquipped(1), sword.get());
    // The number is read again because the model shown after the return need not have the earlier
    // one.
    ASSERT_NE(avatar.equipmentNodes[1], 0u);
    EXPECT_NE(body.findNodeByInstance(nullptr, avatar.equipmentNodes[1]), nullptr);

    // The body leaving the fast area takes every shown model off it.
    avatar.hideEquipment();
    // Hiding touches the models only; the sword stays in its slot.
    EXPECT_EQ(body.findNode(SwordNode, nullptr, 0), nullptr);
    EXPECT_EQ(avatar.getEquipped(1), sword.get());
    // The source lambda remains installed, so the pointer must be cleared before the local body is
    // destroyed.
    testBody = nullptr;
}

// Dragging the avatar takes off the armour piece covering the body node the pick hit; a node no
// worn piece covers, or a pick of another model, starts no drag.
TEST_F(GameViewCommandsTest, ArmourIsDraggedOffTheBodyNodeThePickHit)
{
    makeAvatar();
    RegistryManager registry;
    registry.loadText("40 TORSO\r\n41 HEAD\r\n");
    wornArmourSets[4] = 3;
    // The body has no nodes of its own here. The node number in the pick alone decides which piece
    // is meant.
    Element body;
    body.item = world.avatar;
    Element other;
    const GumpEvent at(GumpEvent::Move, 320, 240, 0, nullptr, nullptr, 0);
    // Node 41 is the head, and only the chest is worn.
    world.state.setPicks(Vector3(), &body, world.avatar, 0, 0, 41, 0);
    EXPECT_FALSE(view->itemDrag.begin(world.avatar, at));
    world.state.setPicks(Vector3(), &other, world.avatar, 0, 0, 40, 0);
    EXPECT_FALSE(view->itemDrag.begin(world.avatar, at));
    EXPECT_EQ(wornArmourSets[4], 3);

    world.state.setPicks(Vector3(), &body, world.avatar, 0, 0, 40, 0);
    ASSERT_TRUE(view->itemDrag.begin(world.avatar, at));
    EXPECT_EQ(view->itemDrag.fromBody, 1);
    Item* held = view->itemDrag.heldItem.get();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->type(), 4638);
    EXPECT_EQ(held->getWorldPosition().z, 30000);
    // The piece leaves the worn set as soon as the drag begins and becomes an item of the type
    // that fits it: set 3 on the chest gives type 4638.
    EXPECT_EQ(wornArmourSets[4], 0);
    EXPECT_TRUE(view->itemDrag.returnItem());
    EXPECT_EQ(wornArmourSets[4], 3);
    // The picks hold the address of a local model, so they are cleared before it goes.
    world.state.clearPicks();
}

TEST_F(GameViewCommandsTest, ProbeTestsShowOverlaysAndStartEffectsAtTheAvatar)
{
    // The count is shared between tests, so it is compared with its value at the start and not
    // with 0.
    const int before = worldEffectRequests();
    run("probe_test3");  // no avatar: nothing
    EXPECT_EQ(worldEffectRequests(), before);
    makeAvatar();
    Poof::create();

    run("probe_test1");
    run("probe_test2");
    int shown = 0;
    for (const ScreenOverlay& overlay : world.overlays)
        shown += overlay.isVisible() ? 1 : 0;
    // Each of the two commands shows one overlay and leaves the other's visible.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(world.overlays[6].material().bitmapId, 7351);
    EXPECT_EQ(world.overlays[7].material().bitmapId, 7350);
    EXPECT_FLOAT_EQ(world.overlays[7].corner(0).red, 0xDC);
    EXPECT_FLOAT_EQ(world.overlays[7].corner(0).blue, 0xE1);

    // What each command has to request. All three start from the avatar.
    struct Case {
        const char* command;
        int effect;
        int variant;
        WorldEffectRequest::Kind kind;
    } cases[] = {
        {"probe_test3", 1010, 5, WorldEffectRequest::AtItem},
        {"probe_test4", 1010, 7, WorldEffectRequest::AtItem},
        {"probe_test5", 46, 0, WorldEffectRequest::SpellAtItem},
    };
    for (const Case& c : cases) {
        run(c.command);
        const WorldEffectRequest& last = lastWorldEffectRequest();
        EXPECT_EQ(last.effect, c.effect) << c.command;
        EXPECT_EQ(last.variant, c.variant) << c.command;
        EXPECT_EQ(last.kind, c.kind) << c.command;
        EXPECT_EQ(last.from, world.avatar) << c.command;
    }
    run("probe_test6");
    EXPECT_EQ(lastWorldEffectRequest().effect, 3);
    // Only the offset between the two points is checked, so the test does not depend on where the
    // avatar stands.
    EXPECT_EQ(lastWorldEffectRequest().toPoint - lastWorldEffectRequest().fromPoint, Vector3(0.0f, 300.0f, 800.0f));
    const int grid = worldEffectRequests();
    run("probe_test7");
    // One press makes 25 requests. The line below checks where the last one starts.
    EXPECT_EQ(worldEffectRequests() - grid, 25);
    EXPECT_EQ(lastWorldEffectRequest().fromPoint, Vector3(8448.0f, 8576.0f, 1200.0f));
    // Builds an effect attached to the avatar, from particle description to emitter description to
    // running emitter, so that the last command has something to stop.
    PoofParticleDesc* onAvatar = PoofParticleDesc::create(ItemHandle(world.avatar));
    onAvatar->lifetime = 100;
    PoofEmitter* burning = Poof::startEffect(PoofEmitterDesc::create(onAvatar));
    ASSERT_NE(burning, nullptr);
    run("probe_test8");
    EXPECT_FALSE(burning->active) << "the avatar's effects are stopped";
}

TEST_F(GameViewCommandsTest, TargetPicksSearchAlongTheRayThenTakeTheModelOrLeaveAMarker)
{
    GumpEvent release(GumpEvent::LeftUp, 320, 240, 0, nullptr, nullptr, 0);
    // Differs from both ray stops below, so that a marker's position tells which of the points was
    // used.
    world.state.setPickedPoint(Vector3(1000.0f, 1000.0f, 0.0f));
    Item* npc = make(5, 2040, 2000);
    Item* crate = make(1300, 1200, 1200);

    // Over no model: the ray hits near the NPC, which is taken.
    world.targetFlags = 0x80000000u | 0x10 | 0x4;
    world.rayHits = true;
    // The NPC stands 40 units from this point, near enough to be taken.
    world.rayStop = Vector3(2000.0f, 2000.0f, 0.0f);
    view->pickTarget(&release);
    EXPECT_EQ(world.followedItem(), npc);
    EXPECT_EQ(world.scriptedEnds, 1);

    // Nothing takeable there: a marker at the hit.
    world.rayStop = Vector3(3000.0f, 3000.0f, 0.0f);
    view->pickTarget(&release);
    Item* marker = world.followedItem();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->type(), 1782);
    EXPECT_EQ(marker->getWorldPosition(), WorldPoint(3000, 3000, 0));
    EXPECT_TRUE(marker->flags() & 0x400);

    // Over an item with items taken; the scripted pick keeps the scripted control.
    world.targetFlags = 0x40000000u | 0x8;
    world.underPointer = crate;
    view->pickTarget(&release);
    EXPECT_EQ(world.followedItem(), crate);
    EXPECT_EQ(world.scriptedEnds, 2);

    // Over the item with only NPCs taken and a marker allowed: a marker at the picked point.
    world.targetFlags = 0x10 | 0x4;
    view->pickTarget(&release);
    ASSERT_NE(world.followedItem(), nullptr);
    EXPECT_EQ(world.followedItem()->type(), 1782);
    EXPECT_EQ(world.followedItem()->getWorldPosition(), WorldPoint(1000, 1000, 0));
}

TEST_F(GameViewCommandsTest, TheRightButtonCancelsTheAvatarsPathfinderAsANewOneWould)
{
    auto* first = new NewPathfinder;
    first->makeActive();
    // A value other than 0, so that the reset by the second pathfinder shows.
    first->pendingResult = 3;
    auto* second = new NewPathfinder;
    // Only one pathfinder is active at a time: making this one active ends the first.
    second->makeActive();
    EXPECT_TRUE(first->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(first->pendingResult, 0);
    EXPECT_EQ(NewPathfinder::active(), second);

    GumpEvent press(GumpEvent::RightDown, 320, 240, 0, nullptr, nullptr, 0);
    view->onMouse(&press);
    EXPECT_EQ(NewPathfinder::active(), nullptr);
    EXPECT_TRUE(second->hasFlag(Process::FlagTerminated));
}

TEST_F(GameViewCommandsTest, TheMetricsLineFollowsTheSettingAndShowsEachSecondsReport)
{
    EXPECT_EQ(view->metricsGump, nullptr);
    EXPECT_FALSE(frameMetrics.metricsGump);
    // The setting is read when the interface is built, so it is set before initInterface.
    view->displayMetrics = 1;
    view->initInterface(&keymap);
    ASSERT_NE(view->metricsGump, nullptr);
    ASSERT_TRUE(frameMetrics.metricsGump);
    // Calls the hook directly, as a finished report would. The five numbers have to arrive in the
    // line in the same order.
    frameMetrics.metricsGump(FrameMetricsReport{31, 5000, 3500, 1200, 40});
    const std::array<std::int32_t, 5> shown{31, 5000, 3500, 1200, 40};
    EXPECT_EQ(static_cast<FrameMetricsGump*>(view->metricsGump)->values(), shown);
    view->resetInterface();
    EXPECT_EQ(view->metricsGump, nullptr);
    // The hook goes together with the window; left set, it would pass the next report to a window
    // that no longer exists.
    EXPECT_FALSE(frameMetrics.metricsGump);
}

} // namespace
