// The dragon dungeon through the talk rig: Zeroriri's scenes from trigger data, Saphera and Dartane
// turning on the avatar, Bane's key, Adreanna's trade and Molly's graves.

#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/AdreannaConversationProcess.h"
#include "talk/dialogues/BaneConversationProcess.h"
#include "talk/dialogues/DartaneConversationProcess.h"
#include "talk/dialogues/MollyConversationProcess.h"
#include "talk/dialogues/SapheraConversationProcess.h"
#include "talk/dialogues/ZeroririConversationProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/talk/DialogueCases.h"
#include "tools/SampleWorld.h"
#include "tools/SampleWorldWriter.h"
#include "world/Item.h"
#include "world/TypeDataWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Taken from the conversation classes, so a changed number there carries over into the tables and
// handler lookups here.
constexpr int Zeroriri = ZeroririConversationProcess::Npc;
constexpr int Saphera = SapheraConversationProcess::Npc;
constexpr int Dartane = DartaneConversationProcess::Npc;
constexpr int Bane = BaneConversationProcess::Npc;
constexpr int Adreanna = AdreannaConversationProcess::Npc;
constexpr int Molly = MollyConversationProcess::Npc;

// The cast is shared by the fixture and the item test; the test over the sample's types builds a
// rig with Adreanna alone.
const std::vector<TalkRig::Character> dungeon = {{Zeroriri, "Zeroriri"}, {Saphera, "Saphera"},
                                                 {Dartane, "Dartane"},   {Bane, "Bane"},
                                                 {Adreanna, "Adreanna"}, {Molly, "Molly"}};

using Fights = std::vector<std::pair<int, int>>;

class DragonDungeonTest : public ::testing::Test {
protected:
    TalkRig rig{dungeon};
};

TEST_F(DragonDungeonTest, ZeroririSpeaksOnlyFromTriggerData)
{
    // The attacker comes first and the avatar, 0, is the target.
    const Fights fight = {{Zeroriri, 0}};
    // Three rows enter at 100 and meet the same first offer {6, 14, 4}, so the picks alone decide
    // the outcome. By way of 14 the talk ends with flag 442 and a journal entry; by way of 6 or 4
    // it changes no flag and ends in a fight. Entries 0 and 2 must stay silent, since an ordinary
    // talk or approach is not meant to open her scene. Of the short scenes, 105 and 106 run her
    // trigger and 102 does not.
    const DialogueCase cases[] = {
        {"talked to", {}, 0, {}, {}, 0, {}, 0, false},
        {"approached", {}, 2, {}, {}, 0, {}, 0, false},
        {"the offer accepted", {}, 100, {14, 15, 9, 10}, {{6, 14, 4}, {16, 15, 4}, {9, 8}, {10, 8}}, 12,
         {{442, 1}}, 1},
        {"the offer refused", {}, 100, {6, 7, 8}, {{6, 14, 4}, {5, 7}, {9, 8}}, 10, {}, 0, true, {}, fight},
        {"only wanting to leave", {}, 100, {4}, {{6, 14, 4}}, 5, {}, 0, true, {}, fight},
        {"the betrayal's farewell", {}, 105, {}, {}, 2, {}, 0, false, {{Zeroriri, 1}}},
        {"the short farewell", {}, 106, {}, {}, 1, {}, 0, false, {{Zeroriri, 1}}},
        {"come closer", {}, 102, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Zeroriri, c);
}

TEST_F(DragonDungeonTest, ZeroririKeepsHerDistanceAndHerSceneLinesAreUnstaged)
{
    // The picks are those of the accepted offer, the longest of the three paths tabled above, so
    // more shots get checked.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Zeroriri), Zeroriri, 100, {}, {14, 15, 9, 10}));
    ASSERT_FALSE(rig.lines.empty());
    EXPECT_EQ(rig.lines[0].displayMode, 1) << "entry 100 is unstaged";
    EXPECT_NE(rig.lines[1].displayMode, 1) << "her answers are staged";
    EXPECT_TRUE(rig.lines[1].positional) << "her answers have her positional voice";
    // Without this, a talk that recorded no shots would pass the distance check unseen.
    ASSERT_FALSE(rig.shots.empty());
    for (const TalkRig::Shot& shot : rig.shots)
        EXPECT_GE(shot.distance, ZeroririConversationProcess::MinDistance);

    // A scripted camera running when the scene reaches her speech gives back its saved state.
    rig.reset();
    // Set after the reset and before the start, so the talk finds the camera already running when
    // her staged speech begins.
    rig.cameraRunning = true;
    rig.pickStates = {4};
    rig.start(talkHandlerOf(Zeroriri), Zeroriri, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    // Exactly one restore is expected: none would leave the scripted camera lost, and a second
    // would mean the state was given back twice.
    EXPECT_EQ(rig.cameraStateRestores, 1);

    // Every line of her scenes (entries 100 to 106) is unstaged with a voice that is not positional.
    rig.cameraRunning = false;
    for (int entry = 100; entry <= 106; ++entry) {
        SCOPED_TRACE(entry);
        // Pick 4 matters to entry 100, where it is the shortest way out.
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Zeroriri), Zeroriri, entry, {}, {4}));
        ASSERT_FALSE(rig.lines.empty());
        const TalkRig::Line& scene = rig.lines[0];
        EXPECT_EQ(scene.displayMode, 1);
        EXPECT_FALSE(scene.positional);
        // Entry 100 is left out because its later lines are her staged answers, which do have a
        // positional voice; there only the opening line follows the rule.
        if (entry != 100) {
            for (const TalkRig::Line& line : rig.lines)
                EXPECT_FALSE(line.positional) << line.text;
        }
    }
}

TEST_F(DragonDungeonTest, AnEntryWithoutACaseEndsSilentlyAndIsLoggedOnce)
{
    // Entry 107 is one past the last of her scenes. Such a state has to end the talk, without a
    // line and without staging, and the log is the only trace it leaves.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Zeroriri), Zeroriri, 107, {}));
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_TRUE(rig.musicScales.empty());
    EXPECT_EQ(rig.logged("talk: ZeroririConversationProcess has no case for its state"), 1);
}

TEST_F(DragonDungeonTest, SapheraAndDartane)
{
    // Both fights in the talk and those after it are started by Saphera against the avatar.
    const Fights saphera = {{Saphera, 0}};
    // The first two rows are the same up to the last offer {14, 15}: 15 sets 605 with a journal
    // entry, while 14 sets 734 and starts the fight. Flag 734 then takes over the later talks,
    // where entries 0 and 2 both attack without a word. Meeting her again after the dragon's death
    // (232) sets 734 too, so that path leads to the same lasting state.
    const DialogueCase sapheraCases[] = {
        {"sent on to the dragon", {}, 0, {7, 9, 13, 15}, {{7, 8, 6}, {10, 9, 11}, {10, 13, 11}, {14, 15}}, 7,
         {{233, 1}, {605, 1}}, 1},
        {"meaning to kill the dragon", {}, 0, {7, 9, 13, 14}, {{7, 8, 6}, {10, 9, 11}, {10, 13, 11}, {14, 15}}, 7,
         {{233, 1}, {734, 1}}, 0, true, {}, saphera},
        {"met again, the dragon alive", {233}, 0, {}, {}, 1, {}, 0},
        {"met again after the dragon's death", {233, 232}, 0, {}, {}, 1, {{734, 1}}, 0, true, {}, saphera},
        {"turned on him: a fight at once", {734}, 0, {}, {}, 0, {}, 0, false, {}, saphera},
        {"turned on him: the approach fights too", {734}, 2, {}, {}, 0, {}, 0, false, {}, saphera},
        {"the approach", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : sapheraCases)
        runDialogueCase(rig, Saphera, c);

    const Fights dartane = {{Dartane, 0}};
    // Flag 733 divides the table. Before it, entry 0 does nothing and only the approach opens the
    // challenge, which sets it; afterwards both entries go straight to the fight and change no
    // more flags.
    const DialogueCase dartaneCases[] = {
        {"talked to before the attack", {}, 0, {}, {}, 0, {}, 0, false},
        {"the challenge", {}, 2, {4, 7}, {{5, 4}, {7, 6}}, 3, {{733, 1}}, 0, true, {}, dartane},
        {"after the attack: talked to", {733}, 0, {}, {}, 0, {}, 0, false, {}, dartane},
        {"after the attack: approached", {733}, 2, {}, {}, 0, {}, 0, false, {}, dartane},
    };
    for (const DialogueCase& c : dartaneCases)
        runDialogueCase(rig, Dartane, c);
}

TEST_F(DragonDungeonTest, BaneAndMolly)
{
    // Bane answers an ordinary talk only once the plea has left its mark: with no flags entry 0 is
    // silent, with 288 he asks again and with 417 he is free. Flag 288 also silences entry 101, so
    // the plea is not made twice. Picking 8 on the way adds flag 602 and the journal entry; the
    // second row goes by 4 and gets neither.
    const DialogueCase bane[] = {
        {"promised to look for the key", {}, 101, {5, 8, 12}, {{5, 15}, {8, 7, 4}, {12, 4}}, 6,
         {{602, 1}, {288, 1}}, 1},
        {"told of the slaves: the plea drops that question", {230}, 101, {5, 4, 12}, {{5, 15}, {8, 7, 4}, {12, 9}},
         5, {{288, 1}}, 0},
        {"asked again without the key", {288}, 0, {}, {}, 3, {}, 0},
        {"free", {417}, 0, {}, {}, 1, {}, 0},
        {"promised already: no plea", {288}, 101, {}, {}, 0, {}, 0, false},
        {"the rats", {}, 100, {}, {}, 1, {}, 0, false},
        {"talked to before the plea", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : bane)
        runDialogueCase(rig, Bane, c);

    // Only the path through 7 and 10 sets 231, which switches her to the single line used from
    // then on. In the second row the avatar leaves by 12 with no flag changed, so the next talk
    // would begin as the first did. Picking 10 also changes the choices: it drops out of {13, 10,
    // 9, 12} and 11 appears.
    const DialogueCase molly[] = {
        {"asked how the men died", {}, 0, {7, 10, 12}, {{8, 7, 12}, {13, 10, 9, 12}, {13, 9, 11, 12}}, 6,
         {{603, 1}, {231, 1}}, 1},
        {"not asked: the warning again next time", {}, 0, {8, 12}, {{8, 7, 12}, {7, 12}}, 3, {}, 0},
        {"after her story", {231}, 0, {}, {}, 1, {}, 0},
        {"after the dragon's death", {231, 232}, 0, {}, {}, 2, {}, 0},
        {"the approach", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : molly)
        runDialogueCase(rig, Molly, c);
}

TEST_F(DragonDungeonTest, RefusingBaneCostsAManaPoint)
{
    rig.reset();
    // A fixed start makes the result exact: 10 - 1 = 9. Both values are set so that the avatar
    // begins with his maximum at its base.
    npcTable[0].maxMana = npcTable[0].baseMaxMana = 10;
    rig.pickStates = {15, 9};
    rig.start(talkHandlerOf(Bane), Bane, 101);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(npcTable[0].maxMana, 9);
}

TEST_F(DragonDungeonTest, Adreanna)
{
    // The first row walks seven offers with seven picks, and a question once asked is not offered
    // again: 7 is gone after it is picked from {7, 6, 11}. Flag 226 makes later talks wait for the
    // journal, 229 marks the trade as done, and 227 on top of both leaves entry 0 silent. Entry
    // 100 tells its two uses apart by 227: with it the farewell is staged and runs her trigger,
    // without it she gives one unstaged greeting.
    const DialogueCase cases[] = {
        {"the quest taken, as the Avatar", {}, 0, {8, 9, 7, 12, 14, 16, 17},
         {{8, 7, 6}, {10, 9}, {7, 6, 11}, {12, 6, 11}, {14, 13, 11}, {16, 15}, {17, 18}}, 19,
         {{225, 1}, {228, 1}, {226, 1}}, 1},
        {"where the dragon is, and the eggshell", {}, 0, {6, 28, 11}, {{8, 7, 6}, {28, 7, 11}, {7, 11}}, 7,
         {{225, 1}, {512, 1}, {513, 1}}, 2},
        {"no journal yet", {226}, 0, {}, {}, 4, {}, 0},
        {"after the trade, the dragon alive", {226, 229}, 0, {}, {}, 1, {}, 0},
        {"after the trade, the spirits freed: nothing", {226, 229, 227}, 0, {}, {}, 0, {}, 0, false},
        {"the farewell only through 100", {225, 227}, 100, {}, {}, 1, {}, 0, true, {{Adreanna, 1}}},
        {"greeted again", {225}, 100, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Adreanna, c);
}

// The key and the journal are found by any tag, but only the key of the chains (tag 8) and the
// journal of tag 4 are taken: a wrongly tagged one stays with the avatar. The flags keep him from
// freeing Bane again or buying a second piece of the eggshell.
TEST(DragonDungeonItems, KeyAndJournalAreFoundByAnyTagAndTakenByTheirOwn)
{
    TalkRig rig{dungeon, TalkRig::WithItems};
    // The tag given to the avatar's item and the tags he should still have afterwards.
    struct Case {
        int tag;
        std::vector<int> left;
    };
    // Both cases expect the same flag, trigger and karma; only what stays behind differs. The key
    // of the right tag leaves nothing, the one with tag 5 leaves {5}.
    for (const Case& c : {Case{BaneConversationProcess::KeyTag, {}}, Case{5, {5}}}) {
        SCOPED_TRACE(c.tag);
        rig.emptyInventory(0);
        rig.give(0, BaneConversationProcess::Key, 0, c.tag);
        // The reset may follow the giving of the key because it does not touch what the avatar
        // carries. The mana and flag 288 come after it, so that they stand when the talk starts.
        rig.reset();
        npcTable[0].maxMana = npcTable[0].baseMaxMana = 10;
        GlobalFlags::set(288, 1);
        rig.start(talkHandlerOf(Bane), Bane, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{417, 1}}));
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Bane, 1}}));
        EXPECT_EQ(rig.tagsNear(0, BaneConversationProcess::Key), c.left);
        // Freeing Bane is worth one point, 10 + 1 = 11, the counterpart of the point that refusing
        // him costs.
        EXPECT_EQ(npcTable[0].maxMana, 11);
    }

    constexpr int Journal = AdreannaConversationProcess::Journal;
    constexpr int Eggshell = AdreannaConversationProcess::Eggshell;
    // Counts the trades because the journals she was given pile up near her, even though her
    // inventory is emptied each time.
    std::size_t trades = 0;
    for (const Case& c : {Case{AdreannaConversationProcess::JournalTag, {}}, Case{9, {9}}}) {
        SCOPED_TRACE(c.tag);
        ++trades;
        rig.emptyInventory(0);
        rig.emptyInventory(Adreanna);
        rig.give(0, Journal, 0, c.tag);
        // She needs a new piece for each case, since the trade before has handed hers over.
        rig.give(Adreanna, Eggshell, 0, AdreannaConversationProcess::EggshellTag);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Adreanna), Adreanna, 0, {226}));
        // Collected from what the avatar himself holds, so that the journals found near Adreanna
        // are not mistaken for his.
        std::vector<int> left;
        for (const Item* journal : rig.held(0, Journal))
            left.push_back(journal->tag());
        EXPECT_EQ(left, c.left);
        // After the second trade this is {4, 4}: the journal with tag 9 stays with him, yet she
        // still ends up with one of tag 4.
        EXPECT_EQ(rig.tagsNear(Adreanna, Journal), std::vector<int>(trades, 4)) << "each trade a new journal, tag 4";
        EXPECT_EQ(rig.tagsNear(0, Eggshell), std::vector<int>{53});
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{229, 1}}));
        EXPECT_EQ(rig.journal.size(), 1u);
        EXPECT_EQ(rig.lines.size(), 6u);

        // Once traded, she only thanks him: no second piece.
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Adreanna), Adreanna, 0, {226, 229}));
        // His piece from the first talk is still there, so a second trade would show as {53, 53}.
        EXPECT_EQ(rig.tagsNear(0, Eggshell), std::vector<int>{53});
    }
}

// Over the sample's own types (its type archives as the tools write them), the trade moves real
// items: the journal, a type with a gump shape, goes into her pack and the eggshell piece into his.
TEST(DragonDungeonSampleTypes, AdreannasTradeFillsBothPacks)
{
    // Declared before the rig and so destroyed after it; the folder is there for as long as the
    // rig is.
    testsupport::TempDir game;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    // The folder has to exist before the two archives are written into it.
    std::filesystem::create_directories(game.file("static"));
    ASSERT_TRUE(TypeDataWriter::writeTypes(game.file("static/types.dat"), SampleWorldWriter::typeRecords(world)));
    ASSERT_TRUE(
        TypeDataWriter::writeTypeNames(game.file("static/typename.flx"), SampleWorldWriter::typeNames(world)));
    // Built only after both archives are written, since it is pointed at the folder that holds
    // them.
    TalkRig rig{{{Adreanna, "Adreanna"}}, TalkRig::SampleTypes{game.path()}};
    constexpr int Journal = AdreannaConversationProcess::Journal;
    constexpr int Eggshell = AdreannaConversationProcess::Eggshell;
    rig.give(0, Journal, 0, AdreannaConversationProcess::JournalTag);
    rig.give(Adreanna, Eggshell, 0, AdreannaConversationProcess::EggshellTag);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Adreanna), Adreanna, 0, {226}));
    EXPECT_TRUE(rig.held(0, Journal).empty());
    // The size is asserted before the first element is read, and it also rules out a doubled
    // journal.
    ASSERT_EQ(rig.held(Adreanna, Journal).size(), 1u);
    EXPECT_EQ(rig.held(Adreanna, Journal)[0]->tag(), AdreannaConversationProcess::JournalTag);
    ASSERT_EQ(rig.held(0, Eggshell).size(), 1u);
    EXPECT_EQ(rig.held(0, Eggshell)[0]->tag(), AdreannaConversationProcess::EggshellTag);
    // Together with the checks above this shows a real exchange: each item is gone from one side
    // and present once on the other.
    EXPECT_TRUE(rig.held(Adreanna, Eggshell).empty());
}

TEST_F(DragonDungeonTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Entry 107 is walked as well, so a state without a case is covered by the rule that each path
    // ends. The single empty flag set gives one walk for each entry.
    walkEveryEntry(rig, Zeroriri, {0, 2, 100, 101, 102, 103, 104, 105, 106, 107}, {{}}, 2000, 5);
    // The four sets follow her tabled states: not met, met, met with the dragon dead, and turned
    // on the avatar.
    walkEveryEntry(rig, Saphera, {0, 2}, {{}, {{233, 1}}, {{233, 1}, {232, 1}}, {{734, 1}}}, 1000, 5);
    walkEveryEntry(rig, Dartane, {0, 2}, {{}, {{733, 1}}});
    walkEveryEntry(rig, Bane, {0, 100, 101}, {{}, {{288, 1}}, {{417, 1}}, {{230, 1}}}, 1000, 5);
    // With seven offers on the tabled quest path, this talk branches widely and gets a limit of
    // 2000 runs.
    walkEveryEntry(rig, Adreanna, {0, 100}, {{}, {{226, 1}}, {{226, 1}, {229, 1}}, {{225, 1}, {227, 1}}}, 2000, 5);
    walkEveryEntry(rig, Molly, {0, 2}, {{}, {{231, 1}}, {{231, 1}, {232, 1}}}, 1000, 5);
}

} // namespace
