/*
 * Runs the shrine conversations in the talk rig and compares what they ask, say, trigger and write
 * with what each situation calls for. A test resets the rig, then sets global flags, body flags
 * and scripted answers, starts a handler at an entry number and lets it run until it ends; the
 * expectations read what the rig recorded. That order matters, because the setup has to follow the
 * reset and be complete before the talk starts. The avatar's record in npcTable[0] and the flags
 * on a shrine's body are shared between talks as well, so tests that depend on them put them in a
 * known state first.
 */
#include "npc/NPCRecord.h"
#include "talk/DialogueClass.h"
#include "talk/GlobalFlags.h"
#include "talk/dialogues/ShrineHonorConversationProcess.h"
#include "talk/dialogues/ShrineHumilityConversationProcess.h"
#include "talk/dialogues/ShrineJusticeConversationProcess.h"
#include "talk/dialogues/ShrineSpiritualityConversationProcess.h"
#include "talk/dialogues/ShrineValorConversationProcess.h"
#include "tests/support/TalkRig.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int Humility = ShrineHumilityConversationProcess::Npc;
constexpr int Honor = ShrineHonorConversationProcess::Npc;
// Entry 101 sets this flag and entry 0 reads it: once it is set, a wrong mantra gets another reply
// and the right one leads to the offer of restoration.
constexpr int HumilityCleansed = 164;
const UsecodeHandler humility = makeConversation<ShrineHumilityConversationProcess>;
const UsecodeHandler honor = makeConversation<ShrineHonorConversationProcess>;

class ShrineConversationTest : public ::testing::Test {
protected:
    TalkRig rig{{
        {Humility, "Shrine of Humility"},
        {ShrineSpiritualityConversationProcess::Npc, "Shrine of Spirituality"},
        {ShrineJusticeConversationProcess::Npc, "Shrine of Justice"},
        {ShrineValorConversationProcess::Npc, "Shrine of Valor"},
        {Honor, "Shrine of Honor"},
    }};

    // Plays one whole talk with at most one global flag raised. The default -1 stands for no flag;
    // it is still passed to GlobalFlags::set, so the tests of changed flags count on it leaving
    // the real ones alone.
    void talk(UsecodeHandler handler, int npc, int entry, std::vector<std::string> typed, int flag = -1)
    {
        rig.reset();
        GlobalFlags::set(flag, 1);
        rig.typedAnswers.assign(typed.begin(), typed.end());
        rig.start(handler, npc, entry);
        // A failed ASSERT returns from this helper only, so the calling test still goes on to its
        // own expectations.
        ASSERT_TRUE(rig.runUntilEnded());
    }
    // The raw word on the body; callers mask it with 0xC000 to look at the two result bits alone.
    std::uint32_t shrineFlags() const { return rig.body(Humility)->flags(); }
};

TEST_F(ShrineConversationTest, UncleansedShrineAsksForAidAndRunsItsTriggerOnce)
{
    // Typed in capitals here and in small letters below: both count as the mantra, so case does
    // not matter.
    talk(humility, Humility, 0, {"TOR"});
    EXPECT_EQ(rig.prompts, (std::vector<std::string>{"Speak the mantra of humility."}));
    EXPECT_EQ(rig.lines.size(), 3u);
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Humility, 3}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{765, 1}}));
    for (const TalkRig::Shot& shot : rig.shots)
        EXPECT_EQ(shot.flags, 0x21) << "the random camera is forced on";

    // The flag the first talk changed is raised by hand after the reset, so this run stands for a
    // later visit in the same game. The mantra is right again, and only flag 765 keeps trigger 3
    // from running.
    rig.reset();
    GlobalFlags::set(765, 1);
    rig.typedAnswers = {"tor"};
    rig.start(humility, Humility, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.triggers.empty()) << "once per game";
}

// In the sample world a shrine is an object whose type is based on the shrine's shared record: the
// record stays the participant and the object itself speaks the lines and runs its triggers (the
// record's own body carries none).
TEST(ShrineObjectTest, AnObjectBasedOnTheShrineRecordSpeaksItsLinesAndRunsItsTriggers)
{
    constexpr int ShrineObject = 600;
    constexpr int PlainObjectRecord = 222;  // what the rig's property-less object resolves to
    // The third field links object 600 to the humility record, which has -1 in that place itself.
    TalkRig rig{{{Humility, "Shrine of Humility", -1, 1000, 1000, true},
                 {ShrineObject, "", Humility, 1200, 1000},
                 {PlainObjectRecord, "Object"}}};
    rig.typedAnswers = {"TOR"};
    // The talk starts with the object's number, not the record's, and that number must come back
    // as speaker and in the trigger pair.
    rig.start(humility, ShrineObject, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.prompts, (std::vector<std::string>{"Speak the mantra of humility."}));
    ASSERT_EQ(rig.lines.size(), 3u);
    for (const TalkRig::Line& line : rig.lines)
        EXPECT_EQ(line.speaker, ShrineObject) << line.text;
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{ShrineObject, 3}})) << "the call for aid";

    rig.reset();
    // The state is set on the object's body, after the reset and before the start. Entry 1 then
    // runs trigger 2 instead of the call for aid, which is 3.
    rig.body(ShrineObject)->setFlags(ShrineConversationProcess::TriggerOnly);
    rig.start(humility, ShrineObject, 1);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{ShrineObject, 2}})) << "the trigger-only state";
}

TEST_F(ShrineConversationTest, WrongMantraLinesDependOnTheCleansing)
{
    // The whole answer is compared: "toro" begins with the mantra but fails, and so does "tor "
    // below with its trailing space.
    talk(humility, Humility, 0, {"toro"});
    EXPECT_EQ(rig.spoken(),
              (std::vector<std::string>{"Thou dost lack this virtue. Return when thou knowest my mantra."}));
    talk(humility, Humility, 0, {"tor "}, HumilityCleansed);
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"That is not my mantra. It seems thou hast forgotten it."}));
}

TEST_F(ShrineConversationTest, RestorationTakesThreeAttemptsPerTalk)
{
    // Set up by hand rather than through talk(), which has no place for the picked answer between
    // its reset and its start.
    rig.reset();
    GlobalFlags::set(HumilityCleansed, 1);
    rig.pickStates = {15};
    // The first answer is the mantra and the other three are tries at the words, which gives the 4
    // prompts expected below.
    rig.typedAnswers = {"tor", "wrong", "wrong", "wrong"};
    rig.start(humility, Humility, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    ASSERT_EQ(rig.offers.size(), 1u);
    EXPECT_EQ(rig.offers[0].texts, (std::vector<std::string>{"Yes.", "No"}));
    EXPECT_EQ(rig.prompts.size(), 4u) << "the mantra, then the words three times";
    EXPECT_EQ(rig.restorations, 0);
    EXPECT_EQ(rig.spoken().back(), "Learn the words of restoration, then return to me.");

    rig.reset();
    GlobalFlags::set(HumilityCleansed, 1);
    rig.pickStates = {15};
    // A miss followed by the right words: the talk must ask again after the first and stop asking
    // after the second.
    rig.typedAnswers = {"tor", "wrong", "Kal Vera Sunt"};
    rig.start(humility, Humility, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.restorations, 1) << "a new talk counts from 0";
}

TEST_F(ShrineConversationTest, CleansingSequenceSignalsTheShrineAndWritesTheJournalOnlyWhenRight)
{
    talk(humility, Humility, 100, {"tor"});
    // Comparing both masked bits with one constant also shows that the opposite result is not set.
    EXPECT_EQ(shrineFlags() & 0xC000u, ShrineConversationProcess::MantraAccepted);
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"The Shrine of Humility has been cleansed."}));
    EXPECT_TRUE(npcTable[0].isScriptHeld()) << "the cleansing sequence owns the avatar's staging";
    EXPECT_EQ(rig.musicScales, (std::vector<int>{30})) << "restored by the sequence, not the talk";

    // Both are left over from the accepted mantra. Clearing them makes sure the second result
    // comes from the second talk.
    rig.body(Humility)->setFlags(0);
    npcTable[0].clearScriptHeld();
    talk(humility, Humility, 100, {"humble"});
    EXPECT_EQ(shrineFlags() & 0xC000u, ShrineConversationProcess::TurnOver);
    EXPECT_TRUE(rig.journal.empty());
}

TEST_F(ShrineConversationTest, AdvancementRaisesTheOneAttributeBelowTheTop)
{
    struct Case {
        const char* name;
        int strength, dexterity, intelligence;
        bool box;
        int manaGain, hitPointGain;
        const char* last;
    };
    // The top is 3 here. With 3, 2, 3 only dexterity is below it, so it rises without a question.
    // With 3, 3, 3 nothing can rise and mana gains 20 instead of 10. With 1, 3, 2 two are below,
    // so the player is asked, and picking intelligence brings the usual 10 mana and 10 more.
    const Case cases[] = {
        {"dexterity below", 3, 2, 3, false, 10, 10, "Thy dexterity hath increased."},
        {"all at the top", 3, 3, 3, false, 20, 10, "Thou hast gained karma."},
        {"two below: the box (intelligence adds its own mana)", 1, 3, 2, true, 20, 10,
         "Thine intelligence hath increased."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.reset();
        NPCRecord& avatar = npcTable[0];
        avatar.strength = c.strength;
        avatar.dexterity = c.dexterity;
        avatar.intelligence = c.intelligence;
        // The maxima are noted before the talk because the cases state gains, not totals.
        const int mana = avatar.maxMana;
        const int hitPoints = avatar.maxHitPoints;
        // Takes the first answer by position, which is "Intelligence" in the one case with a box;
        // the other cases offer nothing to pick.
        rig.pickPositions = {0};
        rig.start(humility, Humility, 101);
        ASSERT_TRUE(rig.runUntilEnded());
        // Has to be an ASSERT, since offers[0] is read next.
        ASSERT_EQ(rig.offers.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(rig.offers[0].texts, (std::vector<std::string>{"Intelligence", "Strength"}));
            EXPECT_EQ(rig.offers[0].prompt, "In which attribute wilt thou advance?");
        }
        EXPECT_EQ(avatar.maxMana - mana, c.manaGain);
        EXPECT_EQ(avatar.maxHitPoints - hitPoints, c.hitPointGain);
        EXPECT_EQ(rig.spoken().back(), c.last);
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{HumilityCleansed, 1}}));
        EXPECT_EQ(rig.cameraHoldReleases, 1);
        EXPECT_TRUE(rig.shots.empty()) << "the sequence's camera holds";
    }
}

TEST_F(ShrineConversationTest, HonorAnswersTheAshesOfDurir)
{
    rig.reset();
    GlobalFlags::set(ShrineHonorConversationProcess::AshesPlacedFlag, 1);
    // Position 0 picks state 9 from the offer {9, 6}. Entry 13 below offers {11002, 14} without
    // the ashes flag, and its first answer leads to the same closing line.
    rig.pickPositions = {0};
    rig.start(honor, Honor, 7);
    ASSERT_TRUE(rig.runUntilEnded());
    ASSERT_EQ(rig.offers.size(), 1u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{9, 6}));
    EXPECT_EQ(rig.spoken().back(), "Then speak the words of the Spirit Speak ritual.");

    rig.reset();
    rig.pickPositions = {0};
    rig.start(honor, Honor, 13);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{11002, 14}));
    EXPECT_EQ(rig.spoken().back(), "Then speak the words of the Spirit Speak ritual.");

    // Flag 117 does for honor what 164 does for humility.
    talk(honor, Honor, 0, {"VOSK"}, 117);
    EXPECT_EQ(rig.offers.size(), 1u) << "the cleansed shrine offers the restoration";
}

TEST_F(ShrineConversationTest, WalkerEndsEveryPathOfEveryShrine)
{
    const std::pair<UsecodeHandler, int> shrines[] = {
        {humility, Humility},
        {makeConversation<ShrineSpiritualityConversationProcess>, ShrineSpiritualityConversationProcess::Npc},
        {makeConversation<ShrineJusticeConversationProcess>, ShrineJusticeConversationProcess::Npc},
        {makeConversation<ShrineValorConversationProcess>, ShrineValorConversationProcess::Npc},
        {honor, Honor},
    };
    // Five shrines at five entries make 25 walks, all with the five flags of the map handed to the
    // walker.
    for (const auto& [handler, npc] : shrines) {
        for (int entry : {0, 7, 13, 100, 101}) {
            SCOPED_TRACE(testing::Message() << npc << " entry " << entry);
            // A walk through entry 100 can leave the avatar held by the script, which would carry
            // over into the next walk.
            npcTable[0].clearScriptHeld();
            const PathWalk walk =
                walkPaths(rig, handler, npc, entry, {{164, 1}, {222, 1}, {249, 1}, {123, 1}, {117, 1}});
            EXPECT_TRUE(walk.unended.empty());
            // A walk that was cut short could report no unended path simply because it never
            // reached it, so both checks are needed.
            EXPECT_FALSE(walk.truncated);
        }
    }
}

} // namespace
