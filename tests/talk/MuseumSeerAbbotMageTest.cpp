// Aleena, Altara, Amoranth and Altomar through the talk rig: a table of cases per class, Aleena's
// welcome in the museum, Altara's karma lesson once, Amoranth and the Candle, Altomar teaching Bind,
// and the walker.

#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/dialogues/AleenaConversationProcess.h"
#include "talk/dialogues/AltaraConversationProcess.h"
#include "talk/dialogues/AltomarConversationProcess.h"
#include "talk/dialogues/AmoranthConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int Aleena = AleenaConversationProcess::Npc;
constexpr int Altara = AltaraConversationProcess::Npc;
constexpr int Amoranth = AmoranthConversationProcess::Npc;
constexpr int Altomar = AltomarConversationProcess::Npc;
constexpr int Bind = AltomarConversationProcess::BindSpell;
constexpr int Museum = 7;

class MuseumSeerAbbotMageTest : public ::testing::Test {
protected:
    // The avatar is listed with a position of his own because Aleena's welcome depends on where he
    // stands.
    TalkRig rig{{{0, "Avatar", -1, 1000, 1000},
                 {Aleena, "Aleena"},
                 {Altara, "Altara"},
                 {Amoranth, "Amoranth"},
                 {Altomar, "Altomar"}}};
};

TEST_F(MuseumSeerAbbotMageTest, Aleena)
{
    // Flag 24 marks Aleena as known. It is set in the first meeting that asks for her name, but
    // not in the second case, where the avatar leaves as a stranger. Flag 74 comes from the same
    // first meeting and changes the talk after the restoration: once 7 is picked, the list ends
    // with 11 instead of 12. Flag 16 cuts the restored talk to three lines without options, and
    // adding 255 gives the same count.
    const DialogueCase cases[] = {
        {"first meeting: her name and the runes, then Sarah", {}, 0, {14, 17, 20, 24, 25, 11},
         {{14, 15, 13}, {17, 20, 28, 15, 11}, {20, 16, 15, 11}, {24, 19, 15, 11}, {25, 20, 11}, {15, 11}}, 16,
         {{24, 1}, {74, 1}, {548, 1}, {549, 1}}, 2},
        {"a stranger hears only of the museum", {}, 0, {15, 29, 11}, {{14, 15, 13}, {14, 29, 11}, {14, 15, 11}}, 5,
         {}, 0},
        {"known: the city's wrongs", {24}, 0, {15, 26, 27, 11},
         {{15, 12}, {26, 22, 28, 20, 11}, {27, 16, 15, 11}, {26, 16, 15, 11}}, 6, {}, 0},
        {"known: when the runes went missing", {24}, 0, {15, 20, 19, 18, 11},
         {{15, 12}, {26, 22, 28, 20, 11}, {24, 19, 15, 11}, {18, 23, 22, 15, 11}, {27, 16, 26, 15, 11}}, 12,
         {{547, 1}}, 1},
        {"restored: the Lexicon", {2}, 0, {10, 12}, {{10, 8, 7, 12}, {8, 7, 12}}, 8, {{550, 1}}, 1},
        {"restored: the rune kept", {2, 74}, 0, {7, 11}, {{10, 8, 7, 12}, {10, 8, 11}}, 7, {}, 0},
        {"the runes taken by the ruler, before Thornwick too", {2, 255, 16}, 0, {}, {}, 3, {}, 0},
        {"Thornwick begun", {2, 16}, 0, {}, {}, 3, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Aleena, c);
}

// Her welcome is said only in the museum, where the avatar stands with her.
TEST_F(MuseumSeerAbbotMageTest, AleenaWelcomesInTheMuseumOnly)
{
    RigAreas areas;
    // Pairs of an area and the number of lines expected: one in the museum, none in the area
    // numbered next to it. The same talk is run twice, so the area is the one thing that differs.
    for (const auto& [area, lines] : std::vector<std::pair<int, std::size_t>>{{Museum, 1}, {Museum + 1, 0}}) {
        areas.cover({area});
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Aleena), Aleena, 2, {}));
        EXPECT_EQ(rig.lines.size(), lines) << area;
        EXPECT_TRUE(rig.musicScales.empty());
    }
}

TEST(AleenaOutsideTheMuseum, AvatarInsideAloneHearsNothing)
{
    // Aleena stands 2000 units from the avatar on both axes, so the museum can hold him without
    // her. The welcome must depend on her place too, not on his alone.
    TalkRig rig{{{0, "Avatar", -1, 1000, 1000}, {Aleena, "Aleena", -1, 3000, 3000}}};
    RigAreas areas;
    areas.cover({Museum});
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Aleena), Aleena, 2, {}));
    EXPECT_TRUE(rig.lines.empty());
}

TEST_F(MuseumSeerAbbotMageTest, Altara)
{
    // State 6 ends the talk only once the karma question is answered. Picked earlier, it leads to
    // {11, 12}, a list without a way out, and after the answer 6 is offered again. All three first
    // talks therefore set 271 and 273, while 272 appears only in the one that picks 8 and 10. With
    // 271 set, flag 2 decides between the single busy line and the prophecy.
    const DialogueCase cases[] = {
        {"first talk: her name and the karma, thanked", {}, 0, {8, 10, 11, 13},
         {{8, 7, 6}, {10, 7, 6}, {11, 12, 7, 6}, {13, 7, 6}}, 10, {{271, 1}, {272, 1}, {273, 1}}, 0},
        {"leaving untold: stopped for the karma, then a waste", {}, 0, {6, 12, 14}, {{8, 7, 6}, {11, 12}, {14, 13, 6}},
         7, {{271, 1}, {273, 1}}, 0},
        {"the quest named", {}, 0, {7, 9, 6, 11, 6}, {{8, 7, 6}, {9, 8, 6}, {7, 8, 6}, {11, 12}, {13, 7, 6}}, 9,
         {{271, 1}, {273, 1}}, 0},
        {"met before the restoration: busy", {271}, 0, {}, {}, 1, {}, 0},
        {"restored: the prophecy", {271, 2}, 0, {17}, {{17, 16}}, 4, {}, 0},
        {"approach", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Altara, c);
}

// The karma reward or penalty comes in the first talk only; the penalty stops at 0.
TEST_F(MuseumSeerAbbotMageTest, AltaraKarmaLessonOnce)
{
    // Kept across the resets in the loop, so it relies on npcTable leaving its records in place.
    NPCRecord* avatar = &npcTable[0];
    struct Case {
        const char* what;
        int maxMana;
        std::vector<int> picks;
        int after;
    };
    // Thanks raise maxMana from 10 to 11 and a waste lowers it from 10 to 9. At 0 the waste must
    // leave 0: taking 1 from an unsigned 16-bit value would wrap round to 65535.
    const Case cases[] = {
        {"thanked", 10, {11, 13}, 11},
        {"a waste", 10, {12, 14}, 9},
        {"a waste at no mana", 0, {12, 14}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.reset();
        avatar->maxMana = static_cast<std::uint16_t>(c.maxMana);
        avatar->mana = static_cast<std::uint16_t>(c.maxMana);
        // Trying to leave with 6 is the shortest way to the karma question; the picks of the case
        // then answer it and end the talk.
        rig.pickStates = {6};
        rig.pickStates.insert(rig.pickStates.end(), c.picks.begin(), c.picks.end());
        rig.start(talkHandlerOf(Altara), Altara, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(avatar->maxMana, c.after);
        // No reset here: the flags of the first talk must keep the lesson from coming again, both
        // before the restoration and after it.
        for (bool restored : {false, true}) {
            GlobalFlags::set(2, restored ? 1 : 0);
            rig.start(talkHandlerOf(Altara), Altara, 0);
            ASSERT_TRUE(rig.runUntilEnded());
        }
        EXPECT_EQ(avatar->maxMana, c.after) << "no lesson in later talks";
        EXPECT_EQ(rig.logged("talk: AltaraConversationProcess state 15"), 1);
    }
}

TEST_F(MuseumSeerAbbotMageTest, Amoranth)
{
    // Flag 398, the founding told, exchanges 19 for 17 and 15 in the first list after the
    // restoration. Once 395 and 396 are both set nothing is left to offer: he gives his thanks in
    // three lines and sets 397, and with 397 set he has one busy line.
    const DialogueCase cases[] = {
        {"before the restoration: the abbey and the Candle", {}, 0, {13, 9, 11, 7},
         {{12, 13, 7}, {9, 8, 7}, {11, 10, 7}, {8, 10, 7}}, 9, {{398, 1}, {395, 1}, {556, 1}, {396, 1}}, 1},
        {"what he does", {}, 0, {12, 7}, {{12, 13, 7}, {13, 7}}, 2, {}, 0},
        {"restored: thanks, the founding and the ruins", {2}, 0, {19, 15, 16, 7},
         {{18, 19, 7}, {15, 7}, {17, 16, 7}, {17, 7}}, 9, {{397, 1}, {398, 1}, {395, 1}, {556, 1}, {557, 1}}, 2},
        {"restored, the founding told: offers by what is told", {2, 397, 398}, 0, {7}, {{18, 17, 15, 7}}, 2, {}, 0},
        {"restored, all told: his thanks once", {2, 395, 396}, 0, {}, {}, 3, {{397, 1}}, 0},
        {"restored, all told, thanked: busy", {2, 395, 396, 397}, 0, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Amoranth, c);
}

TEST_F(MuseumSeerAbbotMageTest, Altomar)
{
    // Flag 405 marks Altomar as met and is set by the first talk, as is 552. After the restoration
    // 552 exchanges option 6 for 25: {6, 24, 5} becomes {25, 24, 5}. At entry 2, flag 8 makes him
    // admired once and sets 10, which silences the next approach; without flag 8 a greeting sets
    // nothing.
    const DialogueCase cases[] = {
        {"first talk: the owner, Lakemere and Vezereve", {}, 0, {7, 6, 8, 10, 11, 5},
         {{6, 7, 5}, {6, 5}, {9, 8, 5}, {9, 10, 5}, {12, 11, 5}, {12, 5}}, 13,
         {{405, 1}, {66, 1}, {552, 1}, {553, 1}}, 2},
        {"met: magic and the binding ritual", {405}, 0, {12, 16, 5}, {{6, 10, 12, 5}, {16, 13, 5}, {13, 5}}, 9,
         {{554, 1}, {555, 1}}, 2},
        {"restored: magic improved", {2}, 0, {24, 5}, {{6, 24, 5}, {16, 6, 5}}, 5, {{551, 1}}, 1},
        {"restored, Nico's journey told", {2, 552}, 0, {25, 5}, {{25, 24, 5}, {24, 5}}, 2, {}, 0},
        {"Nico freed", {8}, 0, {}, {}, 2, {}, 0},
        {"the only shop", {}, 17, {5}, {{8, 5}}, 1, {}, 0},
        {"approach: a greeting", {}, 2, {}, {}, 1, {}, 0, false},
        {"approach in the reopened shop: admired once", {8}, 2, {}, {}, 1, {{10, 1}}, 0, false},
        {"approach, admired already: nothing", {8, 10}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Altomar, c);
}

// A new game already knows Bind, so it is cleared first; each lesson leaves it known.
TEST_F(MuseumSeerAbbotMageTest, AltomarTeachesBind)
{
    rig.reset();
    npcTable[0].forgetSpell(Bind);
    // If the spell were still known here, the checks below would pass without a lesson.
    ASSERT_FALSE(npcTable[0].knowsSpell(Bind));
    // No reset between the lessons: the second runs on the flags and the spell that the first
    // left, and must neither fail nor add to the journal.
    for (int lesson = 0; lesson < 2; ++lesson) {
        rig.pickStates = {12, 16, 5};
        // With 405 set the first list is {6, 10, 12, 5}, so 12 can be picked at once, and it leads
        // on to 16, the ritual.
        GlobalFlags::set(405, 1);
        rig.start(talkHandlerOf(Altomar), Altomar, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_TRUE(npcTable[0].knowsSpell(Bind)) << lesson;
    }
    EXPECT_EQ(rig.journal.size(), 2u) << "the magic and the ritual, once each";
}

TEST_F(MuseumSeerAbbotMageTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Some paths need two flags at once, hence the pairs: 2 with 271 for Altara's prophecy, 2 with
    // 398 for Amoranth's founding already told, 2 with 552 for Altomar's option 25.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{2, 1}}, {{24, 1}}, {{271, 1}}, {{2, 1}, {271, 1}}, {{405, 1}}, {{8, 1}}, {{2, 1}, {398, 1}},
        {{2, 1}, {552, 1}}};
    walkEveryEntry(rig, Aleena, {0, 2}, flagSets, 2000, 5);
    walkEveryEntry(rig, Altara, {0, 2}, flagSets, 2000, 6);
    walkEveryEntry(rig, Amoranth, {0}, flagSets, 2000, 6);
    // Entry 17 is a separate start of Altomar's talk, with the list {8, 5}, so it is walked beside
    // the usual two.
    walkEveryEntry(rig, Altomar, {0, 2, 17}, flagSets, 2000, 5);
}

class AmoranthCandleTest : public ::testing::Test {
protected:
    // A rig of its own because the fixture above is built without items, and this talk depends on
    // what the avatar carries.
    TalkRig rig{{{Amoranth, "Amoranth"}}, TalkRig::WithItems, {AmoranthConversationProcess::Candle}};
};

// After the restoration the Candle comes before everything: only his blessing, and he keeps nothing.
TEST_F(AmoranthCandleTest, CandleBringsOnlyTheBlessing)
{
    rig.reset();
    rig.emptyInventory(0);
    // Exactly one Candle after the inventory is emptied, so finding one at the end shows that it
    // was neither taken nor doubled.
    rig.give(0, AmoranthConversationProcess::Candle);
    // Flag 2 alone would bring the list {18, 19, 7}, as the table for Amoranth shows. With the
    // Candle no list may appear, so no picks are given.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Amoranth), Amoranth, 0, {2}));
    EXPECT_EQ(rig.lines.size(), 3u);
    EXPECT_TRUE(rig.offers.empty());
    EXPECT_EQ(rig.held(0, AmoranthConversationProcess::Candle).size(), 1u);
}

} // namespace
