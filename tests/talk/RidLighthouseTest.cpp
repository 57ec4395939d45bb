// The lighthouse ghost, the beggars and the passing pirates of Rozezidad'o Rid through the talk
// rig: Sasha's rum, Omar and Gabe's demand (paid only from a purse that holds it), the one-remark
// people and the pirates' group records speaking through the one talked to; the walker over every
// entry.

#include "core/Random.h"
#include "talk/dialogues/BucDenGenericPirateFemaleConversationProcess.h"
#include "talk/dialogues/BucDenGenericPirateMaleConversationProcess.h"
#include "talk/dialogues/FitzConversationProcess.h"
#include "talk/dialogues/GabeConversationProcess.h"
#include "talk/dialogues/OmarConversationProcess.h"
#include "talk/dialogues/SashaConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ridlighthousetest {

constexpr int Sasha = SashaConversationProcess::Npc;
constexpr int Omar = OmarConversationProcess::Npc;
constexpr int Gabe = GabeConversationProcess::Npc;
constexpr int Fitz = FitzConversationProcess::Npc;
constexpr int PirateMale = BucDenGenericPirateMaleConversationProcess::Npc;
constexpr int PirateFemale = BucDenGenericPirateFemaleConversationProcess::Npc;
constexpr int Gold = ScriptServices::GoldType;
constexpr int Rum = 5488;

using Fights = std::vector<std::pair<int, int>>;

class RidLighthouseTest : public ::testing::Test {
protected:
    TalkRig rig{{{Sasha, "Sasha"}, {Omar, "Omar"}, {Gabe, "Gabe"}, {Fitz, "Fitz"}}};
};

TEST_F(RidLighthouseTest, SashaCases)
{
    // Flag 163 marks the errand and 422 the rum delivered. Both answers to the menu {10, 9} set
    // 163, so saying it was a joke still leaves the errand open. A picked state drops out of the
    // menu: after 8, {8, 7, 6} shrinks to {7, 6}.
    const DialogueCase cases[] = {
        {"the Avatar, the ship, then kidding", {}, 0, {8, 7, 9}, {{8, 7, 6}, {7, 6}, {10, 9}}, 6, {{163, 1}}, 0},
        {"rum promised", {}, 0, {7, 10}, {{8, 7, 6}, {10, 9}}, 3, {{163, 1}}, 0},
        {"back without rum", {163}, 0, {}, {}, 2, {}, 0},
        {"after the rum: her toast", {163, 422}, 0, {}, {}, 1, {}, 0},
        {"the avatar comes near before the errand: her wish", {}, 2, {}, {}, 1, {}, 0, false},
        {"the avatar comes near during the errand: the question", {163}, 2, {}, {}, 2, {}, 0},
        {"the avatar comes near after the rum: nothing", {163, 422}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Sasha, c);
}

TEST(RidSashaRum, TheRumGoesToSashaForTheWreck)
{
    TalkRig rig{{{Sasha, "Sasha"}}, TalkRig::WithItems, {Rum}};
    using Run = std::tuple<std::vector<int>, std::vector<int>, std::size_t>;
    // Two ways to hand over the bottle. In a first talk it is offered through state 11, which the
    // menu {10, 9} without rum does not have; with 163 already set it changes hands without any
    // pick. Both take 6 lines.
    for (const auto& [flags, picks, lines] : {Run{{}, {7, 11}, 6u}, Run{{163}, {}, 6u}}) {
        SCOPED_TRACE(flags.size());
        rig.reset();
        rig.emptyInventory(0);
        // Sasha's inventory is emptied as well, so that the single bottle counted below can come
        // from this run alone.
        rig.emptyInventory(Sasha);
        rig.give(0, Rum, 0, 4);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Sasha), Sasha, 0, flags, picks));
        EXPECT_TRUE(rig.held(0, Rum).empty());
        EXPECT_EQ(rig.held(Sasha, Rum).size(), 1u);
        // Checked in both runs: the first starts without 163 and must set it on the way, the
        // second must keep it.
        EXPECT_EQ(GlobalFlags::get(163), 1);
        EXPECT_EQ(GlobalFlags::get(422), 1);
        EXPECT_EQ(rig.lines.size(), lines);
    }
}

TEST_F(RidLighthouseTest, OmarCases)
{
    // Both beggars are expected to attack, although Omar is the one talked to.
    const Fights both = {{Omar, 0}, {Gabe, 0}};
    // State 14 is in every menu and leads to the fight, which sets 521. With 521 set, either entry
    // goes straight to the fight without a word. Flag 170 marks payment: entry 0 then asks for
    // more and entry 2 does nothing. Picking 4 with an empty purse sets neither flag and starts no
    // fight.
    const DialogueCase cases[] = {
        {"their right argued, then leaving: the fight", {}, 0, {5, 6, 10, 14},
         {{5, 4, 14}, {8, 7, 6, 14}, {10, 9, 14}, {4, 13, 14}}, 4, {{521, 1}}, 0, true, {}, both},
        {"not a farthing", {}, 0, {5, 7, 13}, {{5, 4, 14}, {8, 7, 6, 14}, {4, 13, 14}}, 5, {{521, 1}}, 0, true, {},
         both},
        {"paying with an empty purse: nothing moves", {}, 0, {4}, {{5, 4, 14}}, 2, {}, 0},
        {"paid before: more gold", {170}, 0, {}, {}, 2, {}, 0},
        {"fought before: straight to the fight", {521}, 0, {}, {}, 0, {}, 0, false, {}, both},
        {"the avatar comes near: the chant, then state 16", {}, 2, {14}, {{5, 4, 14}}, 6, {{521, 1}}, 0, true, {},
         both},
        {"the avatar comes near after paying: nothing", {170}, 2, {}, {}, 0, {}, 0, false},
        {"the avatar comes near after the fight: the fight", {521}, 2, {}, {}, 0, {}, 0, false, {}, both},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Omar, c);
    // The case above counts 6 lines; this second run looks at who speaks them. The first five
    // alternate, beginning with Gabe, and the sixth is left out of the comparison. Reading five
    // entries relies on that count.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Omar), Omar, 2, {}, {14}));
    EXPECT_EQ(rig.logged("talk: OmarConversationProcess state 16"), 1);
    std::vector<int> chant;
    for (std::size_t i = 0; i < 5; ++i)
        chant.push_back(rig.lines[i].speaker);
    EXPECT_EQ(chant, (std::vector<int>{Gabe, Omar, Gabe, Omar, Gabe}));
}

// The beggars take 50 gold only from a purse that holds it; Omar's stack gains what the avatar's
// loses, and flag 170 records the payment.
TEST(RidBeggarsGold, PaidOnlyWithFiftyGold)
{
    TalkRig rig{{{Omar, "Omar"}, {Gabe, "Gabe"}}, TalkRig::WithItems};
    // The exact price, more than the price, and one coin short. From 120 the avatar keeps 70 and
    // Omar's stack grows from 1 to 51; from 49 nothing moves and 170 stays clear.
    for (const auto& [gold, paid] : {std::pair{50, true}, std::pair{120, true}, std::pair{49, false}}) {
        SCOPED_TRACE(gold);
        rig.reset();
        rig.emptyInventory(0);
        rig.emptyInventory(Omar);
        rig.give(0, Gold, gold);
        // Omar starts with one coin, so the payment has an existing stack to join: 51 afterwards
        // shows it was added to that stack's amount and did not replace it.
        rig.give(Omar, Gold, 1);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Omar), Omar, 0, {}, {4}));
        EXPECT_EQ(rig.quantity(0, Gold), paid ? gold - 50 : gold);
        EXPECT_EQ(rig.quantity(Omar, Gold), paid ? 51 : 1);
        EXPECT_EQ(GlobalFlags::get(170), paid ? 1 : 0);
    }
}

TEST_F(RidLighthouseTest, GabeAndFitzAskForGold)
{
    struct Case {
        int npc;
        int flag;
        const char* heard;
    };
    // A flag of -1 means that none is set. Flag 170 is shared: it is set by paying Omar, yet Gabe
    // and Fitz change their remark by it too.
    const Case cases[] = {
        {Gabe, -1, "Gold! Give us gold!"},
        {Gabe, 170, "More gold! We need more gold!"},
        {Fitz, -1, "We need gold."},
        {Fitz, 170, "We need more gold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        const std::vector<int> flags = c.flag < 0 ? std::vector<int>{} : std::vector<int>{c.flag};
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(c.npc), c.npc, 0, flags));
        // Comparing the whole list also proves there was one line, so the index below is in range.
        ASSERT_EQ(rig.spoken(), std::vector<std::string>{c.heard});
        EXPECT_EQ(rig.lines[0].speaker, c.npc);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(c.npc), c.npc, 2, {}));
        EXPECT_TRUE(rig.lines.empty()) << "only the player's talk has a remark";
    }
}

// Three pirates of each group record: the one talked to says the remark, drawn anew each talk from
// three; the record's own body and the other member say nothing.
TEST(RidPirates, TheOneTalkedToSpeaksOneOfThreeRemarks)
{
    struct Kind {
        int record;
        int members[2];
    };
    // Each group has a record of its own and two members. The members' characters name that record
    // in their third field, where the record itself has -1.
    const Kind kinds[] = {{PirateMale, {352, 353}}, {PirateFemale, {354, 355}}};
    std::vector<TalkRig::Character> cast;
    for (const Kind& kind : kinds) {
        // The record joins the cast as a character too; otherwise the check that it stays silent
        // would prove nothing.
        cast.push_back({kind.record, "Pirate", -1, 1000, 1000, true});
        for (int member : kind.members)
            cast.push_back({member, "Pirate", kind.record, 1000, 1000, true});
    }
    TalkRig rig(cast);
    // Seeded once, outside the loops: the run is repeatable, while seeding before each talk would
    // draw the same remark every time.
    seedRandom(11);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.record);
        std::set<std::string> heard;
        for (int talk = 0; talk < 60; ++talk) {
            // Even talks go to the first member and odd ones to the second, 30 each.
            const int member = kind.members[talk % 2];
            rig.reset();
            // The handler is looked up by the group's record, but the talk is started on the
            // member, and that member must be the speaker.
            rig.start(talkHandlerOf(kind.record), member, 0);
            ASSERT_TRUE(rig.runUntilEnded());
            ASSERT_EQ(rig.lines.size(), 1u);
            EXPECT_EQ(rig.lines[0].speaker, member);
            heard.insert(rig.lines[0].text);
        }
        // Exactly three: fewer would mean a remark that 60 draws never reached, more a remark too
        // many.
        EXPECT_EQ(heard.size(), 3u);
        rig.reset();
        rig.start(talkHandlerOf(kind.record), kind.members[0], 2);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_TRUE(rig.lines.empty());
    }
}

TEST_F(RidLighthouseTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Flag 422 is also tried without 163, a state the cases above do not start from, so the walk
    // covers it as well.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{163, 1}}, {{163, 1}, {422, 1}}, {{422, 1}}, {{170, 1}}, {{521, 1}}};
    walkEveryEntry(rig, Sasha, {0, 2}, flagSets);
    walkEveryEntry(rig, Omar, {0, 2}, flagSets, 2000, 6);
    walkEveryEntry(rig, Gabe, {0}, flagSets);
    walkEveryEntry(rig, Fitz, {0}, flagSets);
}

} // namespace ridlighthousetest
