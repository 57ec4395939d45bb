// Lord Harrowmere through the talk rig: the routing of the story phases, the pledge with the map,
// refusal and return, the reports, Thornwick and the moons, the duel the world plays, the Void and
// the farewell; with real inventories the Lexicon, the glyph and the items of the farewell.

#include "talk/dialogues/LordHarrowmereConversationProcess.h"
#include "npc/NPCRecord.h"
#include "tests/talk/DialogueCases.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace lordharrowmeretest {

using Ruler = LordHarrowmereConversationProcess;
constexpr int Lord = Ruler::Npc;
constexpr int Avatar = 0;
// The shrines of Compassion, Honesty, Valor and Honor cleansed, and the ruler back from the Abyss.
const std::vector<int> LateStory = {2, 49, 123, 117, 269};

// The flags are taken by value, so adding to them leaves LateStory as it is for the next case.
std::vector<int> with(std::vector<int> flags, std::initializer_list<int> more)
{
    flags.insert(flags.end(), more);
    return flags;
}

// Dureviriri has a record here because he speaks some of the lines in these talks; one test below
// checks the talk without it.
class LordHarrowmereTest : public ::testing::Test {
protected:
    TalkRig rig{{{Lord, "Lord Harrowmere"}, {Ruler::Dureviriri, "Dureviriri"}}};
};

TEST_F(LordHarrowmereTest, FirstAudienceAndThePledge)
{
    // The flags from 576 to 584 guard journal entries, so their number among the changes equals
    // the journal count: five for the pledge with instructions (56), three for the one without
    // (57) that starts from 79. Flag 577 belongs to the instructions, and both entry 56 and choice
    // 59 set it later for an avatar who went without. Flag 750 removes 59 from the menu.
    const DialogueCase cases[] = {
        {"the pledge with instructions and the map", {}, 0, {7, 8, 56},
         {{7, 5, 4}, {8, 18, 17}, {56, 57}}, 18,
         {{79, 1}, {579, 1}, {576, 1}, {577, 1}, {584, 1}, {578, 1}, {78, 1}}, 5},
        {"refused at once", {}, 0, {7, 17}, {{7, 5, 4}, {8, 18, 17}}, 8, {{79, 1}, {579, 1}, {92, 1}}, 1},
        {"called a fool: no reply", {}, 0, {4, 6}, {{7, 5, 4}, {7, 6}}, 5, {{79, 1}}, 0},
        {"greeted, undecided: asked again, pledges without instructions", {79}, 0, {8, 57},
         {{8, 18, 17}, {56, 57}}, 10, {{576, 1}, {584, 1}, {578, 1}, {78, 1}}, 3},
        {"after a refusal: pleads, refused again", {79, 92}, 0, {18, 17}, {{8, 18, 17}, {8, 17}}, 5, {}, 0},
        {"pledged: the quest's progress and the road", {79, 78}, 0, {59}, {{22, 20, 19, 59}}, 3, {{577, 1}}, 1},
        {"pledged, after the voyage: no road offered", {79, 78, 750}, 0, {22}, {{22, 20, 19}}, 3, {}, 0},
        {"the road asked by the world once the map is given", {78}, 56, {}, {}, 2, {{577, 1}}, 1},
        {"a greeting from the world, as a friend", {79}, 100, {}, {}, 1, {}, 0, false},
        {"a greeting from the world, by name", {}, 100, {}, {}, 1, {}, 0, false},
        {"an entry without a case", {}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Lord, c);
}

// The map goes to the bar once, only with the pledge; its journal guards are written once.
TEST_F(LordHarrowmereTest, ThePledgeEnablesTheMapOnceAndGuardsItsEntries)
{
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lord), Lord, 0, {}, {7, 8, 56}));
    // The exact list shows that the map is switched on one time in the talk.
    EXPECT_EQ(rig.mapsEnabled, std::vector<bool>{true});
    const std::set<int> guarded = {576, 577, 578, 579, 584};
    // The loop runs over the whole range, so a guard set by mistake, such as 580, fails as well as
    // one left out.
    for (int guard = 576; guard <= 584; ++guard)
        EXPECT_EQ(GlobalFlags::get(guard), guarded.count(guard) ? 1 : 0) << guard;
    const std::size_t written = rig.journal.size();

    // The same pledge again (world entry 8 over the set guards) writes nothing new.
    rig.pickStates.assign({57});
    // start keeps the flags and the journal of the pledge above, while talkFrom would set them up
    // anew. That is why the picks are assigned by hand here.
    rig.start(talkHandlerOf(Lord), Lord, 8);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.journal.size(), written);

    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lord), Lord, 0, {}, {7, 17}));
    EXPECT_TRUE(rig.mapsEnabled.empty());
}

TEST_F(LordHarrowmereTest, ReportsThornwickAndTheMoons)
{
    // The first attempt to leave does not always end the talk. With flag 2 alone, picking 23
    // brings out the same news as picking 11 and leads to the same second menu. With 2 and 49, the
    // first 28 brings the moons and the second one ends the talk; once 353 and 254 are set, a
    // single 28 is enough. The last case is LateStory without 269, and then nothing is spoken.
    const DialogueCase cases[] = {
        {"the compassion report", {2}, 0, {11, 23}, {{12, 11, 23}, {12, 25, 24, 23}}, 4, {{253, 1}}, 0},
        {"leave before reporting: asked for the news", {2}, 0, {23, 23},
         {{12, 11, 23}, {12, 25, 24, 23}}, 4, {{253, 1}}, 0},
        {"the astronomers' news", {2, 253}, 0, {12, 25, 23}, {{12, 11, 23}, {25, 24, 23}, {12, 24, 23}}, 4,
         {{580, 1}}, 1},
        {"the way to Thornwick, then the moons on leaving", {2, 49}, 0, {30, 28, 28},
         {{21, 30, 29, 28}, {21, 29, 28}, {21, 28}}, 16, {{316, 1}, {581, 1}, {353, 1}, {254, 1}, {582, 1}}, 2},
        {"Thornwick known, the moons told: farewell", {2, 49, 123, 353, 254}, 0, {21, 28},
         {{21, 29, 28}, {29, 28}}, 3, {{316, 1}}, 0},
        {"the four shrines cleansed, the ruler away: nothing", {2, 49, 123, 117}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Lord, c);
}

TEST_F(LordHarrowmereTest, TheDuelThatTheWorldPlays)
{
    constexpr int Rival = Ruler::Dureviriri;
    // The two openings, 104 and 105, end by firing trigger 3, while the exchanges fire none. After
    // the duel both answers lead to the same second menu, flags and journal entry.
    const DialogueCase cases[] = {
        {"the first opening, then the duel's trigger", {}, 104, {}, {}, 9, {}, 0, true, {{Lord, 3}}},
        {"the second opening", {}, 105, {}, {}, 2, {}, 0, true, {{Lord, 3}}},
        {"first exchange", {}, 101, {}, {}, 2, {}, 0, false},
        {"second exchange", {}, 102, {}, {}, 2, {}, 0, false},
        {"third exchange", {}, 103, {}, {}, 2, {}, 0, false},
        {"after the duel, agreeing: the Void and the Lexicon", {}, 106, {33, 35},
         {{34, 32, 33}, {36, 35}}, 13, {{341, 1}, {583, 1}}, 1},
        {"after the duel, disagreeing: the rebuke", {}, 106, {32, 36}, {{34, 32, 33}, {36, 35}}, 14,
         {{341, 1}, {583, 1}}, 1},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Lord, c);

    // The exchanges are spoken by both, unvoiced, where they stand.
    for (int entry : {101, 102, 103}) {
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lord), Lord, entry, {}));
        // Both lines are read by index below, so the count has to stop the test if it is wrong.
        ASSERT_EQ(rig.lines.size(), 2u);
        const std::vector<int> speakers = {rig.lines[0].speaker, rig.lines[1].speaker};
        // The rival speaks first in exchanges 101 and 102, and the ruler first in 103.
        const std::vector<int> expected =
            entry == 103 ? std::vector<int>{Lord, Rival} : std::vector<int>{Rival, Lord};
        EXPECT_EQ(speakers, expected);
        EXPECT_TRUE(rig.hudModes.empty());
        EXPECT_FALSE(rig.lines[0].positional);
    }
}

TEST_F(LordHarrowmereTest, TheVoidAndTheFarewell)
{
    // The added flags move the last phase along. Having read the Lexicon (221) shortens the
    // sending to the Void from nine lines to seven and adds a journal entry. With 341 set he asks
    // for the glyph, which is lacking because this rig has no items. The farewell needs 221 as
    // well as 222, and it sets 255, after which one line remains.
    const DialogueCase cases[] = {
        {"sent to the Void without the Lexicon read", LateStory, 0, {}, {}, 9, {}, 0, true, {{Lord, 1}}},
        {"sent to the Void, the Lexicon read", with(LateStory, {221}), 0, {}, {}, 7, {}, 1, true, {{Lord, 1}}},
        {"asked for the glyph he lacks", with(LateStory, {341}), 0, {}, {}, 3, {}, 0},
        {"the spirituality shrine cleansed, Lexicon unread", with(LateStory, {222}), 0, {}, {}, 2, {}, 0},
        {"the farewell", with(LateStory, {222, 221}), 0, {}, {}, 10, {{255, 1}}, 1},
        {"after the farewell: only goodbye", with(LateStory, {222, 221, 255}), 0, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Lord, c);
}

// Without inventories no readable item can be made: logged once, and the talk goes on to its
// journal entry and end.
TEST_F(LordHarrowmereTest, AReadableThatCannotBeMadeIsLoggedOnceAndSkipped)
{
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lord), Lord, 106, {}, {32, 35}));
    EXPECT_EQ(rig.logged("talk: LordHarrowmereConversationProcess made no readable item"), 1);
    // The journal entry and flag 341 are the same as in a talk where the Lexicon is made, so the
    // story does not stall over the item.
    EXPECT_EQ(rig.journal.size(), 1u);
    EXPECT_EQ(GlobalFlags::get(341), 1);
}

TEST_F(LordHarrowmereTest, GoesOnWithoutDureviririsRecord)
{
    expectGoesOnWithout(rig, talkHandlerOf(Lord), Lord, 0, Ruler::Dureviriri, "LordHarrowmereConversationProcess");
    // The first audience sets 79, which shows that the talk got as far as the greeting without
    // him.
    EXPECT_EQ(GlobalFlags::get(79), 1);
}

TEST_F(LordHarrowmereTest, WalkerEndsEveryPathOfEveryEntry)
{
    std::vector<std::map<int, int>> flagSets = {{}, {{79, 1}}, {{79, 1}, {78, 1}}, {{2, 1}}, {{2, 1}, {49, 1}}};
    std::map<int, int> late;
    for (int flag : LateStory)
        late[flag] = 1;
    // push_back copies the map, so the flags added to it afterwards do not change the sets already
    // stored. The last set still includes 341 beside 222 and 221.
    flagSets.push_back(late);
    late[341] = 1;
    flagSets.push_back(late);
    late[222] = 1;
    late[221] = 1;
    flagSets.push_back(late);
    walkEveryEntry(rig, Lord, {0, 100, 101, 102, 103, 104, 105, 106}, flagSets, 3000, 6);
}

class LordHarrowmereItemsTest : public ::testing::Test {
protected:
    // The list holds the types that bodies may take, and the returned items have to be in it so
    // that the farewell test can fill the pack with them.
    TalkRig rig{{{Lord, "Lord Harrowmere"}, {Ruler::Dureviriri, "Dureviriri"}},
                TalkRig::WithItems,
                {Ruler::Lexicon, Ruler::RulersNote, Ruler::SpiritualityGlyph, 2940, 2941, 2942, 2943, 2944, 2945,
                 2946, 2947}};

    void SetUp() override
    {
        rig.emptyInventory(Avatar);
        rig.emptyInventory(Lord);
    }
};

TEST_F(LordHarrowmereItemsTest, TheLexiconGoesIntoThePackTaggedWithItsText)
{
    // These are the same picks as in the test without inventories, so the two differ in whether
    // the item can be made.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lord), Lord, 106, {}, {32, 35}));
    const std::vector<Item*> lexicons = rig.held(Avatar, Ruler::Lexicon);
    ASSERT_EQ(lexicons.size(), 1u);
    EXPECT_EQ(lexicons[0]->tag(), Ruler::ReadableTag);
    EXPECT_EQ(lexicons[0]->getProperty(Ruler::BookTextProperty), Ruler::LexiconText);
    EXPECT_EQ(rig.logged("talk: LordHarrowmereConversationProcess made no readable item"), 0);
}

TEST_F(LordHarrowmereItemsTest, AGlyphWithAnyTagCounts)
{
    // The glyph is given with tag 7, so a search limited to untagged ones would miss it.
    rig.give(Avatar, Ruler::SpiritualityGlyph, 0, 7);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lord), Lord, 0, with(LateStory, {341})));
    // The talk without the glyph has three lines too, so the trigger and the cleared 341 are what
    // tell the two apart.
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Lord, 2}}));
    EXPECT_EQ(GlobalFlags::get(341), 0);
    EXPECT_EQ(rig.lines.size(), 3u);
    EXPECT_EQ(rig.held(Avatar, Ruler::SpiritualityGlyph).size(), 1u) << "shown, not taken";
}

TEST_F(LordHarrowmereItemsTest, TheFarewellTakesEachReturnedTypeOnceAndLeavesTheNote)
{
    // The avatar gets two of each type but a single 2943. Taking one of each leaves one and none,
    // so a farewell that took whole stocks, or that failed on a lone item, would be noticed.
    for (int type = Ruler::FirstReturnedType; type <= Ruler::LastReturnedType; ++type) {
        rig.give(Avatar, type);
        if (type != 2943)
            rig.give(Avatar, type);
    }
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lord), Lord, 0, with(LateStory, {222, 221})));
    for (int type = Ruler::FirstReturnedType; type <= Ruler::LastReturnedType; ++type)
        EXPECT_EQ(rig.held(Avatar, type).size(), type == 2943 ? 0u : 1u) << type;
    const std::vector<Item*> notes = rig.held(Avatar, Ruler::RulersNote);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->getProperty(Ruler::BookTextProperty), Ruler::NoteText);
    EXPECT_EQ(notes[0]->tag(), 0) << "the note keeps the tag it was made with";

    // The goodbye after it takes and gives nothing more.
    rig.pickStates.clear();
    // start keeps flag 255 from the farewell and the items left over. The second 2940 is still
    // there to be taken, so its count shows that the goodbye leaves it alone.
    rig.start(talkHandlerOf(Lord), Lord, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.held(Avatar, Ruler::RulersNote).size(), 1u);
    EXPECT_EQ(rig.held(Avatar, 2940).size(), 1u);
}

// A pack that cannot take the Lexicon leaves it on the ground at the avatar, tagged all the same.
TEST(LordHarrowmereGroundTest, TheLexiconThePackRefusesLiesAtTheAvatar)
{
    // Bodies take only the ruler's note; the avatar's new items go the way of any body's.
    TalkRig rig{{{Lord, "Lord Harrowmere"}, {Ruler::Dureviriri, "Dureviriri"}}, TalkRig::WithItems,
                {Ruler::RulersNote}};
    // This hook is a static member and not part of the rig. With it null, the Lexicon is put to
    // the avatar's body like any other item, and that body refuses it because the type is not in
    // the list above.
    NPCRecord::takeIntoInventory = nullptr;
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lord), Lord, 106, {}, {32, 35}));
    EXPECT_TRUE(rig.held(Avatar, Ruler::Lexicon).empty());
    // The pack was just found empty of it, so the one tag found here belongs to the Lexicon on the
    // ground.
    EXPECT_EQ(rig.tagsNear(Avatar, Ruler::Lexicon), std::vector<int>{Ruler::ReadableTag});
    EXPECT_EQ(GlobalFlags::get(341), 1);
}

} // namespace lordharrowmeretest
