// The story voices through the talk rig: Ruvuzori speaking from the home's talking objects, the
// Usurper's scenes, the Sentinel and the restless spirit, each driven by its entry values.
#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "talk/TalkHooks.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/RestlessSpiritConversationProcess.h"
#include "talk/dialogues/RuvuzoriConversationProcess.h"
#include "talk/dialogues/SentinelConversationProcess.h"
#include "talk/dialogues/UsurperConversationProcess.h"
#include "tests/talk/DialogueCases.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Home = 601;   // a talking object of the home, based on record 215
constexpr int Ruvuzori = RuvuzoriConversationProcess::Npc;
constexpr int Usurper = UsurperConversationProcess::Npc;
constexpr int Sentinel = SentinelConversationProcess::Npc;
constexpr int Spirit = RestlessSpiritConversationProcess::Npc;

// Read by the hook lambda in SetUp(), which captures nothing, so the set has to live at namespace
// scope. A test changes what the hook answers by assigning to the set and leaves the hook itself
// alone.
std::set<int> barElements;

class StoryVoicesTest : public ::testing::Test {
protected:
    TalkRig rig{{{Ruvuzori, "Ruvuzori", -1, 1000, 1000, true},
                 {Home, "", Ruvuzori, 1200, 1000},
                 {222, "Object"},
                 {Usurper, "Usurper"},
                 {UsurperConversationProcess::Dodozevi, "Dodozevi"},
                 {UsurperConversationProcess::Dureviriri, "Dureviriri"},
                 {Sentinel, "Sentinel"},
                 {Spirit, "Spirit"}}};

    void SetUp() override
    {
        // Starting from the hooks in force replaces barElementAvailable alone and keeps the others
        // as they were.
        TalkHooks hooks = talkHooks();
        hooks.barElementAvailable = [](int element) { return barElements.count(element) != 0; };
        setTalkHooks(hooks);
        // The set outlives the fixture object, so each test begins again with all four elements
        // present.
        barElements = {5, 6, 8, 9};
    }

    // Runs one whole talk from a reset rig: the flags are set to 1, the picks are queued as the
    // answers to the choices, and the rig runs until the talk ends. Flags and picks must come
    // after the reset, and flags set before the start do not show up in changedFlags(). A failed
    // assertion leaves only this helper, so the calling test goes on.
    void talk(int npc, int entry, std::initializer_list<int> flags = {}, std::initializer_list<int> picks = {})
    {
        rig.reset();
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        // Home is served by Ruvuzori's handler but started under its own number, which is why the
        // lines name 601 as their speaker.
        rig.start(talkHandlerOf(npc == Home ? Ruvuzori : npc), npc, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }
};

TEST_F(StoryVoicesTest, TableNineBindsTheFourClasses)
{
    for (int npc : {Ruvuzori, Usurper, Sentinel, Spirit}) {
        EXPECT_NE(talkHandlerOf(npc), nullptr) << npc;
        // A row bound to talkHandler would also pass the null check, so this second comparison is
        // the one that shows a handler of its own.
        EXPECT_NE(talkHandlerOf(npc), talkHandler) << npc;
    }
}

TEST_F(StoryVoicesTest, RuvuzorisWakeUpSpeechComesFromTheObjectAndEndsInFlag213)
{
    talk(Home, 99);
    ASSERT_EQ(rig.lines.size(), 5u);
    for (const TalkRig::Line& line : rig.lines) {
        EXPECT_EQ(line.speaker, Home) << "the object speaks: " << line.text;
        EXPECT_EQ(line.displayMode, 5) << "an object's unstaged line";
    }
    EXPECT_EQ(rig.journal.size(), 1u);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{213, 1}}));
    // The five lines do not tell which states were passed; the log shows that entry 99 went
    // through state 163.
    EXPECT_GE(rig.logged("talk: RuvuzoriConversationProcess state 163"), 1);

    talk(Home, 1);
    EXPECT_TRUE(rig.lines.empty()) << "nothing on the player's own talk";
    talk(Home, 170);
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.journal.size(), 1u) << "an arrival is only noted";
}

TEST_F(StoryVoicesTest, RuvuzorisRandomRemarksPraiseReproachAndTaunt)
{
    int silent = 0;
    std::set<std::string> taunts, tauntsWithHumility;
    // Seeded once, before the loop: the sequence is the same in every test run, yet each of the 40
    // rounds draws further along it. Seeding inside the loop would repeat one draw 40 times.
    seedRandom(12345);
    for (int run = 0; run < 40; ++run) {
        talk(Home, 158);
        EXPECT_LE(rig.lines.size(), 1u);
        silent += rig.lines.empty() ? 1 : 0;

        talk(Home, 193);
        EXPECT_EQ(rig.lines.size(), 2u) << "a reproach and a taunt";

        talk(Home, 194);
        ASSERT_EQ(rig.lines.size(), 1u);
        taunts.insert(rig.lines[0].text);
        // The same entry as above with one flag set, so a difference between the two sets comes
        // from the flag or the draw alone.
        talk(Home, 194, {RuvuzoriConversationProcess::HumilityCleansed});
        ASSERT_EQ(rig.lines.size(), 1u);
        tauntsWithHumility.insert(rig.lines[0].text);
    }
    // Between 9 and 31 of the 40 runs must be silent, so entry 158 has to do both, speak and stay
    // quiet, a fair number of times.
    EXPECT_GT(silent, 8);
    EXPECT_LT(silent, 32);
    EXPECT_EQ(taunts.count("I will enjoy watching thee fall."), 0u) << "reserved for flag 164";
    // A set keeps a text once however often it is drawn, so a count of 1 means at least one draw
    // in 40.
    EXPECT_EQ(tauntsWithHumility.count("I will enjoy watching thee fall."), 1u);
}

TEST_F(StoryVoicesTest, RuvuzoriRaisesTheTwoHandedLevelOnlyAtTheRightLevelsAndTeachesSpells)
{
    struct Case {
        int dexterity, twoHanded, after;
    };
    // Only dexterity 3 with level 2 moves, from 2 to 3. Level 3 stays at 3, dexterity 2 is too low
    // for a raise, and level 1 is not lifted even with dexterity 3.
    for (const Case c : {Case{3, 2, 3}, Case{3, 3, 3}, Case{2, 2, 2}, Case{3, 1, 1}}) {
        rig.reset();
        npcTable[0].setDexterity(c.dexterity);
        // The level is built up from what reset leaves, so a case starting at level 2 needs two
        // raises here. talk() cannot be used for this test, because its own reset would come
        // between this preparation and the start.
        for (int i = 0; i < c.twoHanded; ++i)
            ScriptServices::raiseTwoHandedLevel();
        rig.start(talkHandlerOf(Ruvuzori), Home, 188);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(ScriptServices::getTwoHandedLevel(), c.after) << c.dexterity << " " << c.twoHanded;
    }
    talk(Home, 189);
    EXPECT_TRUE(npcTable[0].knowsSpell(44));
    talk(Home, 190);
    EXPECT_TRUE(npcTable[0].knowsSpell(45));
}

TEST_F(StoryVoicesTest, TheDepartureCheckNamesTheFirstMissingElementAndEndsOnceAllAreThere)
{
    struct Case {
        bool bar;
        std::set<int> available;
        std::string line;   // empty: none
        bool flag214;
    };
    // Each middle case leaves out one element: without 9 the tool belt is named, without 6 the
    // backpack, without 5 the compass, without 8 the journal. With no bar at all the check passes
    // silently and sets the flag, just as it does with all four present.
    const std::vector<Case> cases = {
        {false, {}, "", true},
        {true, {6, 5, 8}, "Thy tool belt is upstairs in the hallway.", false},
        {true, {9, 5, 8}, "Thy backpack is in the computer room.", false},
        {true, {9, 6, 8}, "Thy compass lies near the fireplace.", false},
        {true, {9, 6, 5}, "Thy journal is in the living room.", false},
        {true, {9, 6, 5, 8}, "", true},
    };
    for (const Case& c : cases) {
        // Both values are set ahead of talk(), so they have to outlast the reset in it.
        rig.hudPresent = c.bar;
        barElements = c.available;
        talk(Home, 153);   // the talk ends: an ended check is not run every frame
        // spoken() has one text per line, so silence is an empty vector and not a vector holding
        // one empty string.
        EXPECT_EQ(rig.spoken(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
        EXPECT_EQ(GlobalFlags::get(RuvuzoriConversationProcess::HasAllTutorialItems), c.flag214 ? 1 : 0);
    }
}

TEST_F(StoryVoicesTest, FourOfTheUsurpersScenesEndInHisAttack)
{
    // Comparing the whole vector asks for exactly one fight, the Usurper against NPC 0, the
    // avatar; a second start would fail as well as none.
    for (int entry : {108, 109, 116, 118, 4, 5}) {
        talk(Usurper, entry);
        EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{Usurper, 0}})) << "unstaged: the fight starts at once, "
                                                                                 << entry;
        for (const TalkRig::Line& line : rig.lines)
            EXPECT_EQ(line.displayMode, 1) << "unstaged";
    }
    for (int entry : {100, 101, 102, 103, 105, 107, 110, 111, 113, 114, 115, 117, 119, 120, 121, 122}) {
        talk(Usurper, entry);
        EXPECT_TRUE(rig.fights.empty()) << entry;
        EXPECT_FALSE(rig.lines.empty()) << entry;
    }
    struct Text {
        int entry, speaker, value;
    };
    // Only the last line of each scene is compared: entry 113, for example, must close with NPC 36
    // speaking at text value 6.
    for (const Text t : {Text{113, 36, 6}, Text{115, 161, 6}, Text{119, 0, 4}, Text{120, 36, 4}, Text{121, 160, 6},
                         Text{122, 161, 4}}) {
        talk(Usurper, t.entry);
        // back() on an empty vector is undefined, hence the assertion first.
        ASSERT_FALSE(rig.lines.empty());
        EXPECT_EQ(rig.lines.back().speaker, t.speaker) << t.entry;
        EXPECT_EQ(rig.lines.back().textValue, t.value) << t.entry;
    }
    // An entry without a case still has to end the talk: no line is spoken and the log notes it
    // once.
    talk(Usurper, 106);
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.logged("talk: UsurperConversationProcess has no case for its state"), 1);
}

TEST_F(StoryVoicesTest, TheUsurpersSceneGoesOnWithoutDodozevisRecord)
{
    // One scene that ends without a fight and one that ends in the attack, both played with
    // Dodozevi's record absent.
    for (int entry : {113, 108})
        expectGoesOnWithout(rig, talkHandlerOf(Usurper), Usurper, entry, UsurperConversationProcess::Dodozevi,
                            "UsurperConversationProcess");
}

TEST_F(StoryVoicesTest, TheSentinelBlessesOnceAndThenOnlyGreets)
{
    // Picking 6 brings a second choice in which 6 is gone and 8 is new; picking 5 there ends the
    // talk.
    talk(Sentinel, 2, {}, {6, 5});
    ASSERT_EQ(rig.offers.size(), 2u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{7, 6, 5}));
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{8, 7, 5}));

    talk(Sentinel, 100);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{377, 1}, {479, 1}}));
    EXPECT_EQ(rig.journal.size(), 1u);

    // talk() resets the flags, so 479, which entry 100 has just been seen to set, is handed in
    // again to stand for a blessing already given.
    talk(Sentinel, 2, {479});
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Go with my blessing, Avatar."}));
    EXPECT_TRUE(rig.offers.empty());
}

TEST_F(StoryVoicesTest, TheSpiritDemandsItsGraveAndComplainsAtWrongOnes)
{
    talk(Spirit, 99, {}, {6});
    ASSERT_EQ(rig.offers.size(), 1u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{7, 6, 5}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{532, 1}}));
    EXPECT_EQ(rig.spoken()[4], "Then thou wilt have to make time!");
    // The complaints are one unstaged line each and must leave the journal alone, unlike entry 104
    // below.
    for (int entry : {100, 101, 102}) {
        talk(Spirit, entry);
        ASSERT_EQ(rig.lines.size(), 1u);
        EXPECT_EQ(rig.lines[0].displayMode, 1);
        EXPECT_TRUE(rig.journal.empty());
    }
    talk(Spirit, 104);
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_EQ(rig.journal.size(), 1u);
}

TEST_F(StoryVoicesTest, ThePathWalkerEndsEveryPathOfTheSentinelAndTheSpirit)
{
    for (int entry : {2, 4, 100}) {
        // The walk tries the choices of an entry in turn, and unended collects the paths that did
        // not come to an end. For entry 4 this is the only check here.
        const PathWalk walk = walkPaths(rig, talkHandlerOf(Sentinel), Sentinel, entry, {}, 60, 4);
        EXPECT_TRUE(walk.unended.empty()) << entry;
    }
    // Entry 103 is covered by this walk alone.
    for (int entry : {99, 100, 101, 102, 103, 104}) {
        const PathWalk walk = walkPaths(rig, talkHandlerOf(Spirit), Spirit, entry, {}, 60, 4);
        EXPECT_TRUE(walk.unended.empty()) << entry;
    }
}

} // namespace
