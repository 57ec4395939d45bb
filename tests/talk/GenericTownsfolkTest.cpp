/*
 * Runs the conversations that many townsfolk share, and checks that they speak through the member
 * being talked to and not through the record of its kind. A test finds a handler by kind or by
 * following base types, starts it on a body at an entry state, runs it to its end and then reads
 * what the rig recorded. Flags, clock, weather and picks have to be in place before the start. A
 * reset between talks clears the records and the flags. Remarks drawn at random are collected over
 * many seeded talks and compared as sets.
 */
#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/DialogueClass.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/GendryConversationProcess.h"
#include "talk/dialogues/GenericChildFemaleConversationProcess.h"
#include "talk/dialogues/GenericChildMaleConversationProcess.h"
#include "talk/dialogues/GenericCultMemberConversationProcess.h"
#include "talk/dialogues/GenericGaolGuardConversationProcess.h"
#include "talk/dialogues/GenericGaolPrisonerConversationProcess.h"
#include "talk/dialogues/GenericGhost1ConversationProcess.h"
#include "talk/dialogues/GenericGhost2ConversationProcess.h"
#include "talk/dialogues/GenericGuardConversationProcess.h"
#include "talk/dialogues/GenericMinerConversationProcess.h"
#include "talk/dialogues/GenericPeasantFemaleConversationProcess.h"
#include "talk/dialogues/GenericPeasantMaleConversationProcess.h"
#include "talk/dialogues/GenericScaleguardConversationProcess.h"
#include "effects/weather/WeatherWorld.h"
#include "tests/support/RainyWorld.h"
#include "tests/support/TalkRig.h"
#include "world/Type.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace generictownsfolktest {

// One member of each kind: its body is a type of its own whose base type is the kind's record.
constexpr int Boy = 360;
// The members' numbers stay below 370, where the last test in this file begins numbering its own.
constexpr int Girl = 361;
constexpr int Miner = 362;
constexpr int Scaleguard = 363;
constexpr int Cultist = 364;
constexpr int Farmer = 365;
constexpr int Farmwife = 366;
constexpr int Watchman = 367;
constexpr int Jailer = 368;

constexpr int PeasantMale = GenericPeasantMaleConversationProcess::Npc;
constexpr int PeasantFemale = GenericPeasantFemaleConversationProcess::Npc;
constexpr int Guard = GenericGuardConversationProcess::Npc;
constexpr int GaolGuard = GenericGaolGuardConversationProcess::Npc;

// Holds the kinds' own records and the members built on them in one rig, so a test can run a
// kind's handler on either.
class GenericTownsfolkTest : public ::testing::Test {
protected:
    // The third value is the base type: a member names its kind's record there, while a kind's own
    // record has -1.
    TalkRig rig{{
        {GenericChildMaleConversationProcess::Npc, "Boy", -1, 1000, 1000, true},
        {GenericChildFemaleConversationProcess::Npc, "Girl", -1, 1000, 1000, true},
        {GenericMinerConversationProcess::Npc, "Miner", -1, 1000, 1000, true},
        {GenericScaleguardConversationProcess::Npc, "Scaleguard", -1, 1000, 1000, true},
        {GenericCultMemberConversationProcess::Npc, "Cultist", -1, 1000, 1000, true},
        {GenericGaolPrisonerConversationProcess::Npc, "Prisoner"},
        {GenericGhost1ConversationProcess::Npc, "Ghost"},
        {GenericGhost2ConversationProcess::Npc, "Ghost"},
        {GendryConversationProcess::Npc, "Gendry"},
        {Boy, "Boy", GenericChildMaleConversationProcess::Npc, 1000, 1000, true},
        {Girl, "Girl", GenericChildFemaleConversationProcess::Npc, 1000, 1000, true},
        {Miner, "Miner", GenericMinerConversationProcess::Npc, 1000, 1000, true},
        {Scaleguard, "Scaleguard", GenericScaleguardConversationProcess::Npc, 1000, 1000, true},
        {Cultist, "Cultist", GenericCultMemberConversationProcess::Npc, 1000, 1000, true},
        {PeasantMale, "Peasant", -1, 1000, 1000, true},
        {PeasantFemale, "Peasant", -1, 1000, 1000, true},
        {Guard, "Guard", -1, 1000, 1000, true},
        {GaolGuard, "Guard", -1, 1000, 1000, true},
        {Farmer, "Peasant", PeasantMale, 1000, 1000, true},
        {Farmwife, "Peasant", PeasantFemale, 1000, 1000, true},
        {Watchman, "Guard", Guard, 1000, 1000, true},
        {Jailer, "Guard", GaolGuard, 1000, 1000, true},
    }};

    // Every remark heard over many draws of a talk, with the flag set when given.
    std::set<std::string> heard(int kind, int body, int entry, int flag = -1)
    {
        std::set<std::string> texts;
        // The fixed seed gives the same draws in each run, so a remark is either found every time
        // or missed every time.
        seedRandom(7);
        for (int i = 0; i < 150; ++i) {
            rig.reset();
            // The flag has to follow the reset, which clears the flags, and so it is set anew for
            // each draw.
            GlobalFlags::set(flag, 1);
            talkTo(kind, body, entry);
            // EXPECT is needed here because googletest's ASSERT macros return without a value and
            // do not compile in a function that returns one.
            EXPECT_TRUE(rig.runUntilEnded());
            for (const TalkRig::Line& line : rig.lines)
                texts.insert(line.text);
        }
        // The set joins the lines of all the draws, whereas the rig still holds the records of the
        // last draw only. Callers that read the rig afterwards see that one talk.
        return texts;
    }

    // The table D handler of the kind, run on the body.
    void talkTo(int kind, int body, int entry)
    {
        for (const UsecodeHandlerRow& row : talkTable(9)) {
            // A kind's row is matched by type and by event 3, the talk event, so rows for its
            // other events are passed over.
            if (row.type == kind && row.event == 3) {
                rig.start(row.handler, body, entry);
                return;
            }
        }
        FAIL() << "no row for " << kind;
    }
};

TEST_F(GenericTownsfolkTest, SilentMembersEndAtOnceWithoutALine)
{
    struct Case {
        int kind;
        int body;
        int entry;
    };
    // Silence belongs to the entry and not always to the kind: the scaleguard and the cultist
    // speak at entry 2, the boy at 0 and 2, and the miner at 0 and 8.
    const Case cases[] = {
        {GenericScaleguardConversationProcess::Npc, Scaleguard, 0},
        {GenericCultMemberConversationProcess::Npc, Cultist, 0},
        {GenericGaolPrisonerConversationProcess::Npc, GenericGaolPrisonerConversationProcess::Npc, 0},
        {GenericGaolPrisonerConversationProcess::Npc, GenericGaolPrisonerConversationProcess::Npc, 2},
        {GenericGhost1ConversationProcess::Npc, GenericGhost1ConversationProcess::Npc, 0},
        {GenericGhost2ConversationProcess::Npc, GenericGhost2ConversationProcess::Npc, 2},
        {GendryConversationProcess::Npc, GendryConversationProcess::Npc, 0},
        {GendryConversationProcess::Npc, GendryConversationProcess::Npc, 100},
        {GenericChildMaleConversationProcess::Npc, Boy, 100},
        {GenericMinerConversationProcess::Npc, Miner, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " entry " << c.entry);
        rig.reset();
        talkTo(c.kind, c.body, c.entry);
        EXPECT_TRUE(rig.runUntilEnded(3));
        EXPECT_TRUE(rig.lines.empty());
        // A staged talk changes the music scale, as the peasant's 30 and 100 below show, so an
        // empty list means that no staging took place.
        EXPECT_TRUE(rig.musicScales.empty()) << "nothing is staged";
        // The prefix matches any entry the talk writes, so an extra state or a fault would raise
        // the count above 2.
        EXPECT_EQ(rig.logged("talk: "), 2) << "one step and the talk's end, no fault";
    }
}

TEST_F(GenericTownsfolkTest, RemarksAreDrawnFromTheEntryStatesListAndSaidUnstagedByThePerson)
{
    struct Case {
        int kind;
        int body;
        int entry;
        std::size_t remarks;
    };
    // The last number is how many different remarks the entry can draw. It is compared exactly, so
    // a remark added to or dropped from a list must be changed here too.
    const Case cases[] = {
        {GenericChildMaleConversationProcess::Npc, Boy, 0, 14},
        {GenericChildMaleConversationProcess::Npc, Boy, 2, 10},
        {GenericChildFemaleConversationProcess::Npc, Girl, 0, 11},
        {GenericChildFemaleConversationProcess::Npc, Girl, 2, 8},
        {GenericScaleguardConversationProcess::Npc, Scaleguard, 2, 6},
        {GenericCultMemberConversationProcess::Npc, Cultist, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " entry " << c.entry);
        // This local set hides the fixture's heard method. The loop is written out because it
        // checks each single talk, not just the joined texts.
        std::set<std::string> heard;
        seedRandom(99);
        // 200 draws are ample for the longest list: if 14 remarks are drawn evenly, the chance of
        // missing one is about 14 * (13/14)^200, or 5 in a million.
        for (int i = 0; i < 200; ++i) {
            rig.reset();
            talkTo(c.kind, c.body, c.entry);
            ASSERT_TRUE(rig.runUntilEnded());
            ASSERT_EQ(rig.lines.size(), 1u);
            // The handler is the kind's, but the line must come from the body it was started on.
            EXPECT_EQ(rig.lines[0].speaker, c.body);
            EXPECT_EQ(rig.lines[0].displayMode, 1) << "unstaged, over a character";
            EXPECT_TRUE(rig.musicScales.empty());
            heard.insert(rig.lines[0].text);
        }
        EXPECT_EQ(heard.size(), c.remarks);
    }
}

TEST_F(GenericTownsfolkTest, MinerThanksAfterTheDragonElseAnswersHisTopics)
{
    // With the flag set he gives his thanks and offers no topics, so this talk needs no picks.
    GlobalFlags::set(GenericMinerConversationProcess::DragonDeadFlag, 1);
    talkTo(GenericMinerConversationProcess::Npc, Miner, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_TRUE(rig.offers.empty());
    EXPECT_EQ(rig.lines[0].displayMode, 5) << "staged";

    // The reset also takes back the dragon flag; otherwise he would give his thanks again and the
    // picks would go unused.
    rig.reset();
    rig.pickStates = {7, 6, 5};
    talkTo(GenericMinerConversationProcess::Npc, Miner, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    ASSERT_EQ(rig.offers.size(), 3u);
    // A topic is missing only from the offer right after it was asked: picking 7 leaves 6 and 5,
    // then picking 6 brings 7 back beside 5.
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{7, 6, 5})) << "in the order shown";
    EXPECT_EQ(rig.offers[0].texts[2], "Goodbye.");
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{6, 5}));
    EXPECT_EQ(rig.offers[2].states, (std::vector<int>{7, 5}));
    EXPECT_EQ(rig.lines.size(), 3u) << "goodbye ends without a farewell";

    rig.reset();
    // The farewell is reached only by entering at state 8, since picking goodbye in the menu above
    // adds no line.
    talkTo(GenericMinerConversationProcess::Npc, Miner, 8);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Farewell, sir. Watch your step in the tunnels."}));

    // The walk gets its handler straight from the class and not from a table row. It must also
    // finish untruncated, as a walk cut short would not have seen all the paths.
    const PathWalk walk = walkPaths(rig, makeConversation<GenericMinerConversationProcess>, Miner, 0, {});
    EXPECT_TRUE(walk.unended.empty());
    EXPECT_FALSE(walk.truncated);
    EXPECT_GE(walk.choicePoints, 3);
}

TEST_F(GenericTownsfolkTest, VariantsFollowTheClockTheWeatherAndTheCompassionFlag)
{
    // An hour is 540000 units and a minute 9000, so 17:30 is 9180000 + 270000 = 9450000.
    struct Clock {
        std::uint32_t units;
        bool evening;
    };
    // The times are 17:30, 5:59, 16:59 and 23:59. They place the start of the evening after 16:59
    // and no later than 17:30, and its end after 23:59 and before 5:59.
    for (const Clock& c : {Clock{17 * 540000 + 30 * 9000, true}, Clock{5 * 540000 + 59 * 9000, false},
                           Clock{16 * 540000 + 59 * 9000, false}, Clock{23 * 540000 + 59 * 9000, true}}) {
        SCOPED_TRACE(c.units);
        // The clock is set once, although heard resets the rig before each draw: the reset must
        // leave it alone, or the evening cases would not hold.
        rig.clockUnits = c.units;
        const std::set<std::string> greetings = heard(PeasantMale, Farmer, 2);
        EXPECT_EQ(greetings.count("Good evening."), c.evening ? 1u : 0u);
        EXPECT_EQ(greetings.count("Good day."), c.evening ? 0u : 1u);
        // Three greetings at any of these hours: one follows the clock, so the evening greeting
        // replaces the daytime one and does not join it.
        EXPECT_EQ(greetings.size(), 3u);
    }

    std::set<std::string> remarks = heard(PeasantMale, Farmer, 0);
    EXPECT_EQ(remarks.size(), 4u);
    EXPECT_EQ(remarks.count("Fine weather we are having, is it not?"), 1u);
    RainyWorld rain;
    // install returns the world that was in place, which is kept so that it can be put back.
    WeatherWorld* const dry = WeatherWorld::install(&rain);
    remarks = heard(PeasantMale, Farmer, 0);
    // Put back before the checks and before rain goes out of scope; otherwise later talks would
    // ask a destroyed object about the weather.
    WeatherWorld::install(dry);
    EXPECT_EQ(remarks.count("Fine weather we are having, is it not?"), 0u);
    EXPECT_EQ(remarks.count("Good day, though this rain will not let up."), 1u);

    EXPECT_EQ(heard(PeasantFemale, Farmwife, 0).count("I do not talk to strange men."), 1u);
    // The fourth argument sets flag 2 for each draw, which swaps the rebuff for a greeting by
    // title.
    const std::set<std::string> known = heard(PeasantFemale, Farmwife, 0, 2);
    EXPECT_EQ(known.count("I do not talk to strange men."), 0u);
    EXPECT_EQ(known.count("Hello, Avatar!"), 1u);
}

TEST_F(GenericTownsfolkTest, PeasantTalkRemarksComeAStepLaterAndStaged)
{
    // No seed is set because the text is not compared. Whatever is drawn, the talk passes through
    // state 1 and then state 5, each once, and says one line.
    talkTo(PeasantMale, Farmer, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.logged("talk: GenericPeasantMaleConversationProcess state 1"), 1);
    EXPECT_EQ(rig.logged("talk: GenericPeasantMaleConversationProcess state 5"), 1);
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0].speaker, Farmer);
    EXPECT_EQ(rig.lines[0].displayMode, 5);
    // The staging lowers the music to 30 and the end of the talk brings it back to 100, in that
    // order.
    EXPECT_EQ(rig.musicScales, (std::vector<int>{30, 100}));

    rig.reset();
    // Entry 101 has one fixed remark, so its text can be compared after a single unseeded talk.
    talkTo(PeasantFemale, Farmwife, 101);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"The courts have rid the city of that trash."}));
}

TEST_F(GenericTownsfolkTest, TownGuardOutsideTheKeepOnlySendsTheAvatarAlong)
{
    // The exact count and the missing summons belong together: a sixth remark, or the summons in
    // place of another, would fail.
    const std::set<std::string> remarks = heard(Guard, Watchman, 0);
    EXPECT_EQ(remarks.size(), 5u);
    EXPECT_EQ(remarks.count("Lord Harrowmere is waiting for you, Avatar. Hurry!"), 0u);
    EXPECT_EQ(remarks.count("Move along, citizen."), 1u);
    // heard resets before each draw, so this counts state 4 in the last talk alone, not in all
    // 150.
    EXPECT_EQ(rig.logged("talk: GenericGuardConversationProcess state 4"), 1);
}

TEST_F(GenericTownsfolkTest, GaolGuardChallengesShoutsAndAttacks)
{
    talkTo(GaolGuard, Jailer, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    ASSERT_EQ(rig.lines.size(), 2u) << "a challenge, then a shout to stop";
    EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{Jailer, 0}}));

    // No reset is needed after the attack, as heard begins each draw with one; the fight recorded
    // above is gone when fights is checked below.
    const std::set<std::string> gossip = heard(GaolGuard, Jailer, 2);
    EXPECT_EQ(gossip.size(), 2u);
    EXPECT_TRUE(rig.fights.empty());
}

// The handler of the talk event for an item type: the row of the type or, failing that, of the
// nearest type up its chain of base types that has one, as the usecode chain finds it.
UsecodeHandler talkEventHandler(int type)
{
    // The bound stops the search if base types form a ring longer than one type pointing at
    // itself, which the test below already catches.
    for (int steps = 0; steps < 8; ++steps) {
        // The type's own rows are tried in all the tables, numbered from 1, before its base type
        // is looked at. A row for the member itself would therefore win over its kind's.
        for (int table = 1; table <= talkTableCount; ++table)
            for (const UsecodeHandlerRow& row : talkTable(table))
                if (row.type == type && row.event == 3)
                    return row.handler;
        const Type* record = Type::get(type);
        // A type with no record, or one that is its own base, is the end of the chain.
        if (!record || record->baseType == type)
            return nullptr;
        type = record->baseType;
    }
    return nullptr;
}

// A member of each kind is a type of its own based on the kind's record (as a runtime copy of the
// record is): talking to it reaches the kind's class, which speaks through the member.
TEST(GenericTownsfolkMembers, EachKindsMemberReachesTheKindsClassAndSpeaksAsItself)
{
    // One kind and the talk to hold with its member. Entry 0 doubles as the sign that silence is
    // expected, so a kind that speaks has to be given another entry.
    struct Kind {
        int npc;
        const char* className;
        int entry;      // an entry state with something to say, or none for the silent kinds
        int flag = -1;  // set for the talk
    };
    // Only the prisoner and the two ghosts are listed as silent. The scaleguard and the cult
    // member say nothing at entry 0 either, so they are entered at 2.
    const Kind kinds[] = {
        {GenericScaleguardConversationProcess::Npc, "GenericScaleguardConversationProcess", 2},
        {GenericGaolPrisonerConversationProcess::Npc, "GenericGaolPrisonerConversationProcess", 0},
        {GenericGhost1ConversationProcess::Npc, "GenericGhost1ConversationProcess", 0},
        {GenericGhost2ConversationProcess::Npc, "GenericGhost2ConversationProcess", 0},
        {GenericCultMemberConversationProcess::Npc, "GenericCultMemberConversationProcess", 2},
        {GenericChildMaleConversationProcess::Npc, "GenericChildMaleConversationProcess", 1},
        {GenericChildFemaleConversationProcess::Npc, "GenericChildFemaleConversationProcess", 1},
        {GenericMinerConversationProcess::Npc, "GenericMinerConversationProcess", 1,
         GenericMinerConversationProcess::DragonDeadFlag},
        {PeasantMale, "GenericPeasantMaleConversationProcess", 1},
        {PeasantFemale, "GenericPeasantFemaleConversationProcess", 1},
        {Guard, "GenericGuardConversationProcess", 2},
        {GaolGuard, "GenericGaolGuardConversationProcess", 2},
    };
    constexpr int firstMember = 370;
    std::vector<TalkRig::Character> characters;
    for (const Kind& kind : kinds) {
        characters.push_back({kind.npc, "Kind", -1, 1000, 1000, true});
        // Worked out after the kind is added and before its member: the list then holds 2n + 1
        // characters, and halving that gives n. The first kind gets 370 and the second 371, the
        // numbers the loop below counts up to again.
        const int member = firstMember + static_cast<int>(characters.size() / 2);
        characters.push_back({member, "Member", kind.npc, 1000, 1000, true});
    }
    // The rig is built only now, when the list holds all the kinds and their members.
    TalkRig rig(characters);
    for (std::size_t n = 0; n < std::size(kinds); ++n) {
        const Kind& kind = kinds[n];
        const int member = firstMember + static_cast<int>(n);
        SCOPED_TRACE(kind.className);
        rig.reset();
        GlobalFlags::set(kind.flag, 1);
        // The search starts from the member's number, which has to lead through its base type to
        // the kind's row; starting from the kind would skip the step being tested.
        const UsecodeHandler handler = talkEventHandler(member);
        ASSERT_NE(handler, nullptr);
        rig.start(handler, member, kind.entry);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_GE(rig.logged(std::string("talk: ") + kind.className + " state"), 1);
        // Compared both ways: a silent kind that speaks fails, and so does a speaking kind that
        // stays silent.
        EXPECT_EQ(rig.lines.empty(), kind.entry == 0) << "the silent kinds say nothing";
        for (const TalkRig::Line& line : rig.lines)
            EXPECT_EQ(line.speaker, member) << line.text;
    }
}

} // namespace generictownsfolktest
