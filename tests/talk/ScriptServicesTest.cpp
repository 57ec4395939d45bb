// The dialogue scripts' services on a loaded map: items found by type and tag, gold paid to the
// avatar up to its cap, levels clamped, the journal written once, the clock read as hhmm, and the
// hooks to the rest of the game doing nothing (logged) while unset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "talk/ConversationLine.h"
#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "talk/TalkHooks.h"
#include "talk/TalkWorld.h"
#include "tests/npc/NpcWorld.h"
#include "world/GoldAndArrows.h"
#include "world/ItemHandle.h"
#include "world/ItemProperty.h"

namespace {

// The number serves twice: as the index into npcTable and as the type of the NPC's body item,
// which is why the trigger log further down reads "30 2".
constexpr int Keeper = 30;
constexpr int Ring = 2100;       // a base type
constexpr int SilverRing = 2101; // derived from Ring
constexpr int Pouch = 2200;      // a container
constexpr int Bread = 2300;
constexpr int Gold = ScriptServices::GoldType;

// What the hooks saw.
struct Seen {
    std::vector<int> pickupSounds; // the types whose pick-up sound played
    std::vector<std::string> triggers;
    const void* camera = nullptr;
    // No expected mode is -1, so reading 0 later proves that the hook was called.
    int pointerMode = -1;
    std::vector<std::string> diary;
    std::vector<int> dropped; // quantities of the piles put down
    std::uint32_t clock = 0;
};
// The record is at namespace scope because the hook lambdas capture nothing. SetUp clears it, so
// nothing seen in one test reaches the next.
Seen seen;

class ScriptServicesTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        // A fatal assertion inside the base SetUp leaves only that function, so the failure has to
        // be checked before going on with a half-built world.
        ASSERT_FALSE(HasFatalFailure());
        std::vector<Type> types = testsupport::selfBasedTypes(6000);
        // Without this link the tagged search for Ring could not find a SilverRing, as such a
        // search compares base types.
        types[SilverRing].baseType = Ring;
        types[Pouch].flags |= Type::flagContainer;
        // The bodies hold the items that the tests give and search for, so their types need the
        // container flag as the pouch does. The avatar's body is type 0 and the keeper's type 30.
        for (int npc : {0, Keeper})
            types[std::size_t(npc)].flags |= Type::flagContainer;
        // Piles of coins have several types, and all are tied to the one gold type as their base.
        for (const PileRow& row : CoinPileTable)
            types[row.type].baseType = Gold;
        // The old type table is dropped before the edited one is written and loaded. This comes
        // before the NPCs are placed, so their bodies are made with the container flags already in
        // force.
        Type::shutdown();
        testsupport::writeTypesFile(folder.file("types2.dat"), types);
        ASSERT_TRUE(Type::init(folder.file("types2.dat")));
        for (int npc : {0, Keeper})
            ASSERT_TRUE(placeNpc(npc, 2000 + npc, 3000, 0));
        npcs->onMapLoaded(*map);
        // The tests reach into the avatar's body through body(0) without a check of their own, so
        // a missing body has to stop the test here.
        ASSERT_NE(npcTable[0].getItem(), nullptr);
        GlobalFlags::clear();
        seen = Seen{};
        TalkHooks hooks;
        hooks.appendDiaryLine = [](const ConversationLine& line, bool) { seen.diary.emplace_back(line.getText()); };
        hooks.dropNearAvatar = [](ItemHandle& pile) { seen.dropped.push_back(pile.getProperty(ItemProperty::quantity)); };
        hooks.clockTimeOfDay = [] { return seen.clock; };
        hooks.triggerItem = [](Item* item, int which) {
            seen.triggers.push_back(std::to_string(item->type()) + " " + std::to_string(which));
            // Only the address matters: it stands for a running camera, and being static it stays
            // valid after the lambda returns. Any trigger other than 2 clears the camera again.
            static const int camera = 0;
            seen.camera = which == 2 ? &camera : nullptr; // trigger 2 starts a scripted camera
        };
        hooks.scriptedCamera = []() { return seen.camera; };
        hooks.playPickupSound = [](Item* item) { seen.pickupSounds.push_back(item->type()); };
        setTalkHooks(hooks);
        // This hook lives in TalkWorld and not in TalkHooks, which is why TearDown has to reset
        // both.
        TalkWorld::get().setPointerMode = [](int mode) { seen.pointerMode = mode; };
    }
    // All of these are global state and would otherwise carry over into the next test.
    // takeIntoInventory is set by a single test but cleared here for all, so it is also cleared
    // when that test stops early.
    void TearDown() override
    {
        TalkWorld::get() = TalkWorld{};
        NPCRecord::takeIntoInventory = nullptr;
        setTalkHooks(TalkHooks{});
        NpcWorld::TearDown();
    }

    // A new item of the type inside the container.
    Item* put(Item* container, int type, int tag = 0)
    {
        Item* item = make(*map->itemStore(), type, 2000, 3000);
        // The result of addToContainer replaces the item, and it may be null. The tag is therefore
        // set afterwards, on what was really stored, and callers assert on the returned pointer.
        item = map->itemStore()->addToContainer(container, item, nullptr, false);
        if (item)
            item->setTag(static_cast<std::uint16_t>(tag));
        return item;
    }
    Item* body(int npc) const { return npcTable[npc].getItem(); }
};

TEST_F(ScriptServicesTest, ItemsAreFoundByExactTypeOrByBaseTypeAndTagThroughContainers)
{
    // The ring lies two levels down, body then pouch, so a search that looked only at the body's
    // direct contents would miss it.
    Item* pouch = put(body(Keeper), Pouch);
    ASSERT_NE(pouch, nullptr);
    ASSERT_NE(put(pouch, SilverRing, 7), nullptr);
    ASSERT_NE(put(body(Keeper), Bread), nullptr);
    struct Case {
        // The tag also selects the way of matching: 0 compares the item's own type, anything else
        // compares the base type and the tag. The single ring is of type 2101 with base 2100 and
        // tag 7, so {2101, 0} and {2100, 7} find it while {2100, 0} and {2101, 7} do not.
        int type, tag;
        bool found;
    };
    const std::vector<Case> cases = {
        {SilverRing, 0, true},  // exact type, tags ignored
        {Ring, 0, false},       // no item of exactly the base type
        {Ring, 7, true},        // base type and tag, a derived type inside a pouch
        {Ring, 8, false},       // another tag
        {SilverRing, 7, false}, // with a tag the type is the base type
        {Bread, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptServices::hasItem(&npcTable[Keeper], c.type, c.tag), c.found) << c.type << " tag " << c.tag;
    EXPECT_FALSE(ScriptServices::hasItem(&npcTable[0], Bread, 0)) << "another NPC's items";
    EXPECT_FALSE(ScriptServices::hasItem(nullptr, Bread, 0));

    // Taking matches like finding: asked for Ring with tag 7, it removes the SilverRing. The check
    // after it uses the exact type with tag 0, so it would see the ring under any tag.
    ScriptServices::takeItem(&npcTable[Keeper], Ring, 7);
    EXPECT_FALSE(ScriptServices::hasItem(&npcTable[Keeper], SilverRing, 0));
    EXPECT_TRUE(ScriptServices::hasItem(&npcTable[Keeper], Pouch, 0)) << "only the ring goes";
}

TEST_F(ScriptServicesTest, GivenItemsCarryTheirTagAndTheAvatarsMayPlayThePickUpSound)
{
    constexpr int Crook = 5496; // one of the six types given ready (property 83 = 2)
    // The game's pick-up path for the avatar's new items: into its item.
    NPCRecord::takeIntoInventory = [](Item* item) {
        return currentItemStore->addToContainer(npcTable[0].getItem(), item, nullptr, false);
    };
    Item* crook = ScriptServices::giveItem(&npcTable[0], Crook, 12, 1);
    ASSERT_NE(crook, nullptr);
    EXPECT_EQ(crook->tag(), 12);
    EXPECT_EQ(crook->getProperty(83), 2);
    EXPECT_TRUE(ScriptServices::hasItem(&npcTable[0], Crook, 12));
    // The switch is not zero here, but only its low byte counts: 0x100 has a low byte of 0, so no
    // sound plays for this loaf.
    Item* bread = ScriptServices::giveItem(&npcTable[0], Bread, 0, 0x100);
    ASSERT_NE(bread, nullptr);
    EXPECT_EQ(bread->getProperty(83), 0);
    // The switch is on this time, yet the receiver is not the avatar, so again no sound is
    // expected.
    ASSERT_NE(ScriptServices::giveItem(&npcTable[Keeper], Bread, 0, 1), nullptr);
    EXPECT_EQ(seen.pickupSounds, std::vector<int>{Crook}) << "only the avatar's, with the switch's low byte set";
    EXPECT_EQ(ScriptServices::giveItem(nullptr, Bread, 0, 1), nullptr);
}

TEST_F(ScriptServicesTest, QuantitiesChangeTheFirstStackAndGoldForTheAvatarStopsAt9999)
{
    Item* bread = put(body(Keeper), Bread);
    ItemHandle(bread).setProperty(ItemProperty::quantity, 5);
    NPCRecord* keeper = &npcTable[Keeper];
    // The stack of 5 grows to 8 in place.
    ScriptServices::giveItemQuantity(keeper, Bread, 3);
    EXPECT_EQ(ScriptServices::countItem(keeper, Bread), 8);
    // Only the avatar gets a gold item made on the first payment; for anyone else a quantity needs
    // an existing stack to go to.
    ScriptServices::giveItemQuantity(keeper, Gold, 50);
    EXPECT_EQ(ScriptServices::countItem(keeper, Gold), 0) << "no stack of that type: nothing";
    ScriptServices::removeItemQuantity(keeper, Bread, 8);
    EXPECT_FALSE(ScriptServices::hasItem(keeper, Bread, 0)) << "a stack taken to 0 is destroyed";

    NPCRecord* avatar = &npcTable[0];
    ScriptServices::giveItemQuantity(avatar, Gold, 9800);
    EXPECT_EQ(getAvatarGold(body(0)), 9800) << "the first gold makes the gold item";
    EXPECT_TRUE(seen.dropped.empty());
    // 9800 and 500 make 10300, which is 301 over the cap of 9999. The avatar keeps 9999 and a pile
    // of 301 is put down, so no coin is lost.
    ScriptServices::giveItemQuantity(avatar, Gold, 500);
    EXPECT_EQ(getAvatarGold(body(0)), MaxAvatarGold);
    EXPECT_EQ(seen.dropped, std::vector<int>{301});
    ScriptServices::giveItemQuantity(avatar, Gold, 40);
    EXPECT_EQ(getAvatarGold(body(0)), MaxAvatarGold);
    EXPECT_EQ(seen.dropped, (std::vector<int>{301, 40})) << "full gold: the whole pile is put down";
    // 9999 less 9000 leaves 999, and the 49 taken next leave 950. Zero and negative gifts must not
    // change that.
    ScriptServices::removeItemQuantity(avatar, Gold, 9000);
    EXPECT_EQ(ScriptServices::countItem(avatar, Gold), 999);
    // One coin is one coin (a pile of one counts as a hundred), and no amount takes any.
    ScriptServices::removeItemQuantity(avatar, Gold, 49);
    ScriptServices::giveItemQuantity(avatar, Gold, 0);
    ScriptServices::giveItemQuantity(avatar, Gold, -20);
    EXPECT_EQ(getAvatarGold(body(0)), 950);
    // 9950 is chosen to tell the two ways of counting apart: one coin gives 9951 and drops
    // nothing, while a hundred would pass the cap and put down a pile of 51.
    ItemHandle(body(0)->findContentOfType(Gold)).setProperty(ItemProperty::quantity, 9950);
    ScriptServices::giveItemQuantity(avatar, Gold, 1);
    EXPECT_EQ(getAvatarGold(body(0)), 9951);
    EXPECT_EQ(seen.dropped, (std::vector<int>{301, 40}));
}

// Every item a service gives, takes or changes in quantity is logged with its signed count, its tag
// and the NPC; what changes nothing logs nothing.
TEST_F(ScriptServicesTest, ItemChangesAreLogged)
{
    std::vector<std::string> logged;
    // Searching backwards from position 0 is a test for the prefix, so other log lines do not
    // disturb the comparison.
    const LogSink before = setLogSink([&logged](const char* text) {
        if (std::string(text).rfind("talk: item", 0) == 0)
            logged.emplace_back(text);
    });
    NPCRecord* keeper = &npcTable[Keeper];
    NPCRecord* avatar = &npcTable[0];
    ScriptServices::giveItem(keeper, Ring, 7, 0);
    ScriptServices::giveItem(keeper, Bread, 0, 0, 12);
    // What the keeper holds (put there without a service).
    ItemHandle(put(body(Keeper), Bread)).setProperty(ItemProperty::quantity, 12);
    put(body(Keeper), Ring, 7);
    ScriptServices::removeItemQuantity(keeper, Bread, 5);
    ScriptServices::giveItemQuantity(keeper, Bread, 2);
    ScriptServices::takeItem(keeper, Bread, 0);
    ScriptServices::takeItem(keeper, Ring, 7);
    ScriptServices::removeItemQuantity(keeper, Bread, 3);   // none left: nothing
    ScriptServices::giveItemQuantity(avatar, Gold, 50);
    ScriptServices::giveItemQuantity(avatar, Gold, 0);      // no amount: nothing
    ScriptServices::removeItemQuantity(avatar, Gold, 80);   // more than there is: what there was
    // The old sink goes back before anything is checked, because the lambda holds a reference to
    // the local vector and must not outlive it.
    setLogSink(before);
    // Ten service calls leave eight lines: the removal of bread that is no longer there and the
    // gift of 0 gold are missing. The last line reads -50 and not -80, the amount really taken.
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "talk: item 2100 1 tag 7 NPC 30", "talk: item 2300 12 tag 0 NPC 30",
                          "talk: item 2300 -5 tag 0 NPC 30", "talk: item 2300 2 tag 0 NPC 30",
                          "talk: item 2300 -9 tag 0 NPC 30", "talk: item 2100 -1 tag 7 NPC 30",
                          "talk: item 908 50 tag 0 NPC 0", "talk: item 908 -50 tag 0 NPC 0"}));
}

TEST_F(ScriptServicesTest, LevelsReadAtMostThreeAndRaisesStopThere)
{
    NPCRecord& avatar = npcTable[0];
    // The stored value may lie above the limit: the getter reads 5 as 3, while 2 comes back
    // unchanged.
    avatar.dexterity = 5;
    avatar.strength = 2;
    EXPECT_EQ(ScriptServices::getDexterityLevel(&avatar), 3);
    EXPECT_EQ(ScriptServices::getStrengthLevel(&avatar), 2);
    avatar.skills = {0, 1, 2, 3, 3};
    // The fist level goes from 0 to 1, while staff and ranged end at the limit of 3.
    ScriptServices::raiseFistLevel();
    ScriptServices::raiseStaffLevel();
    ScriptServices::raiseRangedLevel();
    EXPECT_EQ(ScriptServices::getFistLevel(), 1);
    EXPECT_EQ(ScriptServices::getStaffLevel(), 3);
    EXPECT_EQ(ScriptServices::getRangedLevel(), 3);

    avatar.maxMana = avatar.baseMaxMana = 20;
    avatar.mana = 15;
    // Current mana moves by the same amount as the maximum: 15 becomes 20 as 20 becomes 25. The
    // drop of 30 would take both below zero, so both stop at 0.
    ScriptServices::adjustMaxMana(&avatar, 5);
    EXPECT_EQ(avatar.maxMana, 25);
    EXPECT_EQ(avatar.mana, 20);
    ScriptServices::adjustMaxMana(&avatar, -30);
    EXPECT_EQ(avatar.maxMana, 0);
    EXPECT_EQ(avatar.mana, 0);
}

TEST_F(ScriptServicesTest, AGuardedJournalEntryIsWrittenOnceAndTheClockReadsAsHoursAndMinutes)
{
    // A line is handed over by unique_ptr and is gone after the call, so each entry needs a new
    // one.
    const auto line = [](const char* text) { return std::make_unique<ConversationLine>(text, nullptr, 0, -1); };
    // Flag 770 is the guard. The first call writes the line and sets the flag, and the second
    // finds it set and writes nothing.
    ScriptServices::addJournalEntryOnce(770, line("Met the keeper."), false);
    ScriptServices::addJournalEntryOnce(770, line("Met the keeper."), false);
    EXPECT_EQ(seen.diary, std::vector<std::string>{"Met the keeper."});
    EXPECT_TRUE(ScriptServices::getFlag(770));
    // The unguarded call appends every time, which brings the diary to two lines.
    ScriptServices::addJournalEntry(line("Again."), true);
    EXPECT_EQ(seen.diary.size(), 2u);

    struct Case {
        int hours, minutes, reads;
    };
    for (const Case c : {Case{17, 30, 1730}, Case{5, 59, 559}, Case{0, 0, 0}, Case{23, 59, 2359}}) {
        // An hour is 540000 ticks and a minute 9000. The extra 4000 is less than a minute and must
        // be dropped: 17:30 gives 9454000, which is 17 hours with 274000 left, then 30 whole
        // minutes, read as 17 * 100 + 30 = 1730.
        seen.clock = static_cast<std::uint32_t>(c.hours * 540000 + c.minutes * 9000 + 4000);
        EXPECT_EQ(ScriptServices::getTimeOfDay(), c.reads);
        EXPECT_EQ(ScriptServices::getMinute(), c.minutes);
    }
}

TEST_F(ScriptServicesTest, UnsetHooksDoNothingAndAreLoggedOnce)
{
    // A default-made TalkHooks has no hook set, which undoes what SetUp installed.
    setTalkHooks(TalkHooks{});
    std::vector<std::string> log;
    LogSink previous = setLogSink([&log](const char* text) { log.emplace_back(text); });
    EXPECT_FALSE(ScriptServices::hasGoodsForMerchant(3));
    // The repeated call is deliberate: it must return false again but add no second line to the
    // log.
    EXPECT_FALSE(ScriptServices::hasGoodsForMerchant(3));
    EXPECT_EQ(ScriptServices::openMerchantBuyPage(3), nullptr);
    ScriptServices::addJournalEntry(std::make_unique<ConversationLine>("Lost.", nullptr, 0, -1), false);
    setLogSink(std::move(previous));
    EXPECT_EQ(log, (std::vector<std::string>{"talk: no hasGoodsForMerchant hook", "talk: no openMerchantBuyPage hook",
                                             "talk: no appendDiaryLine hook"}));
}

// A talk with the keeper as its speaker.
class KeeperTalk : public ScriptServices {
public:
    bool staged = false;
    Item* scriptSpeaker() const override { return npcTable[Keeper].getItem(); }
    Item* scriptOtherItem() const override { return nullptr; }
    bool scriptStaged() const override { return staged; }
    bool fightRequested() const { return fightPending != 0; }
    // Both fields have to be set: a camera was started by a trigger, and it has moved.
    bool cameraHeld() const { return triggerCamera != 0 && cameraMoved != 0; }
};

TEST_F(ScriptServicesTest, TriggersRunAtOnceAndACameraTheyStartHoldsOnlyAStagedTalk)
{
    KeeperTalk talk;
    // Trigger 2 does start a camera in the hook, but an unstaged talk must not wait for it.
    talk.triggerItem(&npcTable[Keeper], 2);
    EXPECT_FALSE(talk.cameraHeld()) << "not staged";
    talk.staged = true;
    // The hook clears the camera for trigger 3, so a staged talk has nothing to hold on to.
    talk.triggerItem(&npcTable[Keeper], 3);
    EXPECT_FALSE(talk.cameraHeld()) << "no camera started";
    // Neither this trigger nor the one on a null item reaches the hook, so the list checked below
    // holds three entries for five calls.
    talk.triggerItem(&npcTable[Keeper], 4);
    talk.triggerItem(nullptr, 1);
    talk.triggerItem(&npcTable[Keeper], 2);
    EXPECT_TRUE(talk.cameraHeld());
    EXPECT_EQ(seen.pointerMode, 0) << "mouse-look while the trigger's camera runs";
    EXPECT_EQ(seen.triggers, (std::vector<std::string>{"30 2", "30 3", "30 2"}));

    // Fights: the keeper and the avatar are not in a fast area, which setEnemy needs and
    // setSpeakerEnemy does not.
    talk.setEnemy(&npcTable[Keeper], &npcTable[0]);
    EXPECT_FALSE(talk.fightRequested());
    talk.setSpeakerEnemy(&npcTable[0]);
    EXPECT_TRUE(talk.fightRequested());
}

} // namespace
