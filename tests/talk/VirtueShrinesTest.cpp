// The shrines of honesty, sacrifice and compassion through the talk rig: the talk path (mantra,
// instructions or the restoration), the cleansing answers on the shrine's item, the advancement
// and the hand-over to the shrine's trigger.

#include "core/DataFileNames.h"
#include "core/GameState.h"
#include "core/HashTableWriter.h"
#include "core/ProcessTable.h"
#include "npc/NPCRecord.h"
#include "talk/DialogueClass.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/TextManager.h"
#include "talk/dialogues/ShrineCompassionConversationProcess.h"
#include "talk/dialogues/ShrineHonestyConversationProcess.h"
#include "talk/dialogues/ShrineSacrificeConversationProcess.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TalkRig.h"
#include "tests/support/TempDir.h"
#include "usecode/ShrineCleansing.h"
#include "world/Item.h"
#include "world/ItemServices.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The line counts are checked against rig.lines.size() after a whole talk, so adding or dropping a
// spoken line in a shrine's dialogue means changing its row below. The script is held by reference
// to the conversation class's own static, so the mantra, states and flags come from the dialogue
// itself and not from a copy.
struct Member {
    const char* name;
    const ShrineConversationProcess::Script& script;
    std::size_t instructions;   // lines
    std::size_t failures;       // lines
    // The test adds two for the question and the farewell: honesty's 2 becomes 4 recorded lines
    // when No is picked.
    std::size_t restored;       // lines before the offer
};

// The order matters: some tests take honesty as members[0] and compassion as members[2].
const Member members[] = {
    {"honesty", ShrineHonestyConversationProcess::shrine, 5, 1, 2},
    {"sacrifice", ShrineSacrificeConversationProcess::shrine, 4, 2, 1},
    {"compassion", ShrineCompassionConversationProcess::shrine, 7, 1, 1},
};

constexpr const char* Words = ShrineConversationProcess::RestorationWords;
// The number is also used to find the spell's byte in knownSpells, eight spells to a byte: 37 / 8
// is byte 4.
constexpr int CompassionSpell = 37;
// With this flag already set, compassion's right answer still teaches the spell but writes no
// journal entry.
constexpr int CompassionJournalGuard = 595;

class VirtueShrinesTest : public ::testing::Test {
protected:
    TalkRig rig{{
        {ShrineHonestyConversationProcess::Npc, "Shrine of Honesty"},
        {ShrineSacrificeConversationProcess::Npc, "Shrine of Sacrifice"},
        {ShrineCompassionConversationProcess::Npc, "Shrine of Compassion"},
    }};

    // Plays one whole talk from a clean start. The order is fixed: reset the rig, lay down the
    // state the talk should find, queue the answers and picks, then start. The typed answers are
    // used up in order, one for each prompt. A failed ASSERT here leaves only this helper, not the
    // test that called it.
    void talk(const Member& m, int entry, std::vector<std::string> typed, bool cleansed,
              std::vector<int> picks = {})
    {
        rig.reset();
        // The hold sits on the avatar's record and not on the shrine, so it is taken off
        // separately; one left by an earlier talk would otherwise carry over.
        npcTable[0].clearScriptHeld();
        // Clears both the answer bits (0xC000) and the hand-over bits (0x30000), so what bits()
        // reads afterwards was set by this talk alone.
        rig.body(m.script.npc)->setFlags(0);
        if (cleansed)
            GlobalFlags::set(m.script.cleansedFlag, 1);
        rig.typedAnswers.assign(typed.begin(), typed.end());
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(m.script.npc), m.script.npc, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }
    std::uint32_t bits(const Member& m) const { return rig.body(m.script.npc)->flags(); }
};

TEST_F(VirtueShrinesTest, RowsOfTheRegionTablesBuildTheShrines)
{
    // The handlers are compared as function pointers, so a row that builds another shrine's class
    // fails even if that class would talk.
    EXPECT_EQ(talkHandlerOf(294), makeConversation<ShrineHonestyConversationProcess>);
    EXPECT_EQ(talkHandlerOf(58), makeConversation<ShrineSacrificeConversationProcess>);
    EXPECT_EQ(talkHandlerOf(291), makeConversation<ShrineCompassionConversationProcess>);
    EXPECT_EQ(std::string(ShrineHonestyConversationProcess::shrine.mantra).size(), 3u);
    EXPECT_EQ(std::string(ShrineSacrificeConversationProcess::shrine.mantra).size(), 3u);
    EXPECT_EQ(std::string(ShrineCompassionConversationProcess::shrine.mantra).size(), 2u);
    // Thirteen counts the spaces too, as in the "KAL VERA SUNT" typed by the restoration test: 3 +
    // 1 + 4 + 1 + 4.
    EXPECT_EQ(std::string(Words).size(), 13u);
}

TEST_F(VirtueShrinesTest, MantraAtATalkByCleansingAndAnswer)
{
    // Four talks at entry 0 cover the pairs of corrupted or restored shrine with right or wrong
    // mantra. Each call of talk() starts over, so no result depends on the talk before it.
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        const std::string mantra = m.script.mantra;
        const std::string prompt = std::string("Speak the mantra of ") + m.name + ".";

        // Corrupted, right (typed in capitals): the instructions end the talk.
        std::string upper = mantra;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        talk(m, 0, {upper}, false);
        EXPECT_EQ(rig.prompts, (std::vector<std::string>{prompt}));
        EXPECT_EQ(rig.lines.size(), m.instructions);
        EXPECT_TRUE(rig.offers.empty());
        for (const TalkRig::Shot& shot : rig.shots)
            EXPECT_EQ(shot.flags & 0x20, 0x20) << "the random camera is forced on";

        // Corrupted, wrong: the failure text.
        talk(m, 0, {mantra + "x"}, false);
        // A right beginning is not enough: the mantra with one letter added counts as wrong, and
        // the talk leaves no flag changed.
        EXPECT_EQ(rig.lines.size(), m.failures);
        EXPECT_TRUE(rig.changedFlags().empty());

        // Restored, right: the thanks and the offer; No parts with the farewell.
        talk(m, 0, {mantra}, true, {m.script.parting});
        // Stops the test before offers[0] is read from an empty list.
        ASSERT_EQ(rig.offers.size(), 1u);
        EXPECT_EQ(rig.offers[0].texts, (std::vector<std::string>{"Yes.", "No"}));
        // States pair with the texts by position, so "Yes." leads to the words and "No" to the
        // parting. The pick above is made by state, not by position.
        EXPECT_EQ(rig.offers[0].states, (std::vector<int>{m.script.words, m.script.parting}));
        EXPECT_EQ(rig.lines.size(), m.restored + 2) << "thanks, the question and the farewell";
        EXPECT_EQ(rig.spoken().back(), m.script.farewell);

        // Restored, wrong: the reproach, not the failure text.
        talk(m, 0, {"zz"}, true);
        EXPECT_EQ(rig.spoken(), (std::vector<std::string>{m.script.forgotten}));
    }
}

// The mantra is the shrine's own line: with the texts translated, the shrine's translation of it is
// the answer, not the English word.
TEST_F(VirtueShrinesTest, TheMantraIsTheShrinesOwnTranslatedLine)
{
    // Honesty alone stands in for the three, since the archive built below holds a single
    // translated line.
    const Member& m = members[0];
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() + "/static");
    const std::string savedFolder = dataFolder;
    dataFolder = dir.path();
    // Goes with each change of dataFolder, here and on the way out, so that file names are looked
    // up in the folder now in force.
    dataFileNames.reset();
    // The lookup key is the speaker's name, " : " and the English line. It maps to entry 2, the
    // same entry the archive below fills; the two numbers must agree.
    const std::string key = std::string("Shrine of Honesty : ") + m.script.mantra;
    ASSERT_TRUE(HashTableWriter::write(dir.path() + "/static/text.dat", {{key, 2}}, 31));
    ASSERT_TRUE(testsupport::ArchiveWriter(5)
                    .entry(2, std::string("v\0e\0r\0u\0s\0", 10))
                    .writeTo(dir.path() + "/static/text.flx"));
    TextManager::open(false);

    // The stored text has two bytes to a character, so five letters make the explicit length of
    // 10; without it the string would stop at the first zero byte. Typed in capitals, the
    // translated word still matches.
    talk(m, 0, {"VERUS"}, false);
    EXPECT_EQ(rig.lines.size(), m.instructions) << "the translated mantra is right";
    talk(m, 0, {m.script.mantra}, false);
    EXPECT_EQ(rig.lines.size(), m.failures) << "the English word is not the translated shrine's mantra";

    // The text files are closed before the folder goes back, so later tests do not read the
    // translated line.
    TextManager::close();
    dataFolder = savedFolder;
    dataFileNames.reset();
}

TEST_F(VirtueShrinesTest, CompassionTeachesItsSpellEachTimeAndWritesItsDirectionsOnce)
{
    // Round 0 plays the first right answer and expects one journal entry; round 1 plays it with
    // the guard flag set and expects none. The spell is taken away before both, so knowing it
    // afterwards proves that each talk taught it.
    const Member& m = members[2];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Clears the whole byte, and with it the other spells that share it, which this test does
        // not look at.
        npcTable[0].knownSpells[CompassionSpell / 8] = 0;
        rig.reset();
        // Set by hand after the reset, in place of the flag an earlier talk would have left.
        if (round == 1)
            GlobalFlags::set(CompassionJournalGuard, 1);
        rig.typedAnswers = {"ia"};
        rig.start(talkHandlerOf(m.script.npc), m.script.npc, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_TRUE(npcTable[0].knowsSpell(CompassionSpell));
        EXPECT_EQ(rig.journal.size(), round == 0 ? 1u : 0u);
    }
    talk(members[0], 0, {members[0].script.mantra}, false);
    EXPECT_TRUE(rig.journal.empty()) << "honesty writes no directions";
}

TEST_F(VirtueShrinesTest, RestorationGivesThreeTriesPerTalk)
{
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        // The first answer passes the mantra prompt, the pick of the words state takes up the
        // offer, and the other three answers go to the words: 1 + 3 gives the 4 prompts.
        talk(m, 0, {m.script.mantra, "a", "b", "c"}, true, {m.script.words});
        EXPECT_EQ(rig.prompts.size(), 4u) << "the mantra, then the words three times";
        EXPECT_EQ(rig.restorations, 0);
        EXPECT_EQ(rig.spoken().back(), m.script.learnTheWords);

        // The right words come last, so a limit that cut off after two tries would fail here.
        talk(m, 0, {m.script.mantra, "a", "b", "KAL VERA SUNT"}, true, {m.script.words});
        EXPECT_EQ(rig.restorations, 1) << "the third try still counts";
    }
}

TEST_F(VirtueShrinesTest, CleansingAnswersOnTheShrineItem)
{
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        // Entry 100 is the talk started by the cleansing. Its result is left in two bits of the
        // shrine item's flags, which the mask 0xC000 picks out, and the cleansing sequence reads
        // them there.
        talk(m, 100, {m.script.mantra}, false);
        EXPECT_EQ(bits(m) & 0xC000u, ShrineConversationProcess::MantraAccepted);
        EXPECT_EQ(rig.journal, (std::vector<std::string>{m.script.journal}));

        talk(m, 100, {m.script.mantra}, false);
        // The reset inside talk() empties the journal, so the count of one belongs to this second
        // talk.
        EXPECT_EQ(rig.journal.size(), 1u) << "written again at every right answer";

        talk(m, 100, {"no"}, false);
        // The masked value must equal TurnOver exactly, so a talk that set both answer bits would
        // fail.
        EXPECT_EQ(bits(m) & 0xC000u, ShrineConversationProcess::TurnOver);
        EXPECT_EQ(rig.lines.size(), m.failures);
        EXPECT_TRUE(rig.journal.empty());

        talk(m, 100, {"no"}, true);
        EXPECT_EQ(rig.spoken(), (std::vector<std::string>{m.script.forgotten}));
    }
}

TEST_F(VirtueShrinesTest, AdvancementByAttributesAtTheTop)
{
    // Attributes stand at 3 at most, and those already there are left out of the choice. With 3,
    // 1, 2 strength is dropped and two texts remain; with 3, 2, 3 only dexterity is left, so it is
    // raised without asking. With all three at the top nothing is raised and karma is given, with
    // the same gains as for intelligence.
    struct Case {
        const char* name;
        int strength, dexterity, intelligence;
        std::vector<std::string> shown;   // empty: no choice
        int manaGain, hitPointGain;
        const char* last;
    };
    const Case cases[] = {
        {"none at 3", 1, 1, 1, {"Intelligence", "Dexterity", "Strength"}, 20, 10, "Thine intelligence hath increased."},
        {"one at 3", 3, 1, 2, {"Intelligence", "Dexterity"}, 20, 10, "Thine intelligence hath increased."},
        {"two at 3", 3, 2, 3, {}, 10, 10, "Thy dexterity hath increased."},
        {"all at 3", 3, 3, 3, {}, 20, 10, "Thou hast gained karma."},
    };
    for (const Member& m : members) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << m.name << ": " << c.name);
            rig.reset();
            NPCRecord& avatar = npcTable[0];
            avatar.strength = c.strength;
            avatar.dexterity = c.dexterity;
            avatar.intelligence = c.intelligence;
            // Both maximums are read before the talk because the checks are on the gain, not on
            // the total.
            const int mana = avatar.maxMana;
            const int hitPoints = avatar.maxHitPoints;
            rig.body(m.script.npc)->setFlags(0);
            // Picks the first text shown, which is Intelligence in each case that offers a choice.
            // The cases without an offer leave the pick unused.
            rig.pickPositions = {0};
            rig.start(talkHandlerOf(m.script.npc), m.script.npc, 101);
            ASSERT_TRUE(rig.runUntilEnded());
            ASSERT_EQ(rig.offers.size(), c.shown.empty() ? 0u : 1u);
            if (!c.shown.empty()) {
                EXPECT_EQ(rig.offers[0].texts, c.shown);
                // A shrine may bring its own question; a null one falls back to the common
                // wording.
                EXPECT_EQ(rig.offers[0].prompt,
                          m.script.attributeQuestion ? m.script.attributeQuestion
                                                     : "In which attribute wilt thou advance?");
            }
            EXPECT_EQ(avatar.maxMana - mana, c.manaGain);
            EXPECT_EQ(avatar.maxHitPoints - hitPoints, c.hitPointGain);
            EXPECT_EQ(rig.spoken().front(), "Thou hast earned an advancement.");
            EXPECT_EQ(rig.spoken().back(), c.last);
            EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{m.script.cleansedFlag, 1}}));
            EXPECT_EQ(bits(m) & 0xC000u, ShrineConversationProcess::TurnOver);
            EXPECT_EQ(rig.cameraHoldReleases, 1);
            EXPECT_TRUE(rig.shots.empty()) << "the sequence's camera holds";
        }
    }
}

TEST_F(VirtueShrinesTest, BothHandOverBitsPassTheTalkToTriggerTwoAndApproachIsSilent)
{
    // The talk is handed over only when both bits are set on the shrine's item. Each is tried
    // alone first, and the ordinary mantra prompt must then still come.
    const std::uint32_t one = 0x10000, other = 0x20000;
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        for (std::uint32_t set : {one, other}) {
            rig.reset();
            rig.body(m.script.npc)->setFlags(set);
            rig.typedAnswers = {"zz"};
            rig.start(talkHandlerOf(m.script.npc), m.script.npc, 0);
            ASSERT_TRUE(rig.runUntilEnded());
            EXPECT_TRUE(rig.triggers.empty()) << "one bit alone does nothing";
            EXPECT_EQ(rig.prompts.size(), 1u);
        }
        rig.reset();
        rig.body(m.script.npc)->setFlags(one | other);
        rig.start(talkHandlerOf(m.script.npc), m.script.npc, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        // The trigger is recorded as the shrine's number and 2, and it takes the place of the
        // talk, so no line is spoken.
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{m.script.npc, 2}}));
        EXPECT_TRUE(rig.lines.empty());

        // Entry 2 is the approach; 3 and 50 show that other entries are silent as well.
        for (int entry : {2, 3, 50}) {
            rig.reset();
            rig.body(m.script.npc)->setFlags(0);
            rig.start(talkHandlerOf(m.script.npc), m.script.npc, entry);
            ASSERT_TRUE(rig.runUntilEnded());
            EXPECT_TRUE(rig.lines.empty()) << entry;
            EXPECT_TRUE(rig.prompts.empty()) << entry;
        }
    }
}

// The cleansing sequence starts the talks itself and reads the answers from the shrine's item.
UsecodeHandler sequenceTalk = nullptr;
// Put in place of the game's event dispatch for the sequence test. Only event 3 is passed on, as a
// direct call of the shrine's handler with the item filled in; other events, and calls while no
// sequence is set up, do nothing and return 0.
int dispatchToShrine(Item* item, int event, Item*, int)
{
    if (event == 3 && sequenceTalk) {
        UsecodeArgs args;
        args.item = item;
        sequenceTalk(&args);
    }
    return 0;
}

// The cleansing sequence starts the shrine's real talks itself and takes their answers off the
// shrine's item. The rig's avatar has no animation controller, so each animation the sequence asks
// for is refused and its callbacks are given here by hand; the virtue's flow is answered on the
// shrine's item as its trigger 1 would.
class CleansingSequence {
public:
    // The handler must be set before the process is created, since the sequence reaches the talk
    // only through it. The process is then known by its id alone and looked up afresh each time,
    // because it may end during any pass.
    CleansingSequence(TalkRig& rig, const Member& m) : rig(rig), shrine(rig.body(m.script.npc))
    {
        rig.reset();
        npcTable[0].clearScriptHeld();
        shrine->setFlags(Item::flagShown);   // in the fast area, where the sequence keeps its shrine
        sequenceTalk = talkHandlerOf(m.script.npc);
        pid = (new ShrineCleansing(shrine))->getPid();
    }
    ~CleansingSequence() { sequenceTalk = nullptr; }
    // Gives -100 once the process is gone or terminated. That value cannot be mistaken for a
    // stage, as -1 can: the sequence logs -1 between its later stages.
    int stage() const
    {
        const auto* p = dynamic_cast<const ShrineCleansing*>(getProcess(pid));
        return p && !p->hasFlag(Process::FlagTerminated) ? p->stage() : -100;
    }
    // Returns at once if the stage is already the wanted one, and gives up after 400 passes, so a
    // stuck sequence fails the test instead of hanging it.
    bool until(int wanted)
    {
        for (int i = 0; i < 400 && stage() != wanted; ++i)
            rig.pass();
        return stage() == wanted;
    }
    // The pass after the callback lets the sequence act on it before the caller looks at the
    // stage.
    void animation(int id, int kind, int argument = 0)
    {
        ShrineCleansing::animationEvent(id, kind, pid, argument);
        rig.pass();
    }
    std::vector<int> stages() const
    {
        std::vector<int> seen;
        // rfind from position 0 tests the beginning of the line only. The prefix is 21 characters
        // long, so substr(21) leaves just the number, which may be negative.
        for (const std::string& line : rig.log)
            if (line.rfind("ritual: shrine stage ", 0) == 0)
                seen.push_back(std::stoi(line.substr(21)));
        return seen;
    }

    TalkRig& rig;
    Item* shrine;
    int pid = -1;
};

constexpr int Ended = ShrineCleansing::AnimationEnded;

TEST_F(VirtueShrinesTest, CleansingSequenceRunsTheShrinesTalksAndTakesTheirAnswers)
{
    ItemServices& services = ItemServices::get();
    // A copy of the whole service table, put back at the end so that later tests do not dispatch
    // to the shrine.
    const ItemServices saved = services;
    services.dispatchEvent = dispatchToShrine;
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        // Acceptance: the mantra at the first talk, the advancement at the closing one.
        {
            CleansingSequence sequence(rig, m);
            rig.typedAnswers = {m.script.mantra};
            rig.pickPositions = {0};
            ASSERT_TRUE(sequence.until(4)) << "kneeling";
            // The last argument is the stage to go to when the animation ends: 5 here, and later
            // 11 or 7 after rising and 14 after the last gesture, as the expected stage lists
            // show.
            sequence.animation(465, Ended, 5);
            ASSERT_TRUE(sequence.until(8));
            EXPECT_EQ(sequence.shrine->flags() & 0xC000u, 0u) << "the answer taken by the sequence";
            EXPECT_EQ(rig.logged(std::string("talk: ") + m.script.className + " state 100"), 1);
            EXPECT_EQ(rig.journal, (std::vector<std::string>{m.script.journal}));
            EXPECT_TRUE(npcTable[0].isScriptHeld()) << "held through the virtue's flow";
            // Stands in for the virtue's flow. Each answer moves the sequence on by one stage,
            // from 8 through 9 and 10 to the rising at 4.
            for (std::uint32_t answer : {ShrineCleansing::MantraAccepted, ShrineCleansing::TurnOver,
                                         ShrineCleansing::MantraAccepted}) {
                // The answer is added to the flags already there, so the shrine keeps the shown
                // flag it was given at the start.
                sequence.shrine->setFlagWord(sequence.shrine->flags() | answer);
                rig.pass();
            }
            ASSERT_EQ(sequence.stage(), 4) << "rising";
            sequence.animation(466, Ended, 11);
            sequence.animation(423, 1);
            sequence.animation(423, 2);
            sequence.animation(423, Ended, 14);
            for (int i = 0; i < 3000 && sequence.stage() != -100; ++i)
                rig.pass();
            EXPECT_EQ(sequence.stage(), -100) << "the sequence ends at the closing talk's answer";
            ASSERT_TRUE(rig.runUntilEnded());
            EXPECT_EQ(countProcesses(-1), 0);
            // Stage 4 comes twice because kneeling and rising share it; what follows, 5 or 11,
            // tells them apart.
            EXPECT_EQ(sequence.stages(),
                      (std::vector<int>{0, 2, 3, 4, 5, 6, 8, 9, 10, 4, 11, -1, 12, -1, 13, -1, 14, 15}));
            EXPECT_EQ(rig.logged(std::string("talk: ") + m.script.className + " state 101"), 1);
            EXPECT_EQ(rig.changedFlags().count(m.script.cleansedFlag), 1u);
            EXPECT_FALSE(npcTable[0].isScriptHeld());
            ASSERT_FALSE(rig.hudModes.empty());
            EXPECT_EQ(rig.hudModes.back(), 7) << "the bar's mode given back";
        }
        // Refusal: wrong words; the avatar rises and play comes back.
        {
            CleansingSequence sequence(rig, m);
            rig.typedAnswers = {"no"};
            ASSERT_TRUE(sequence.until(4));
            sequence.animation(465, Ended, 5);
            // Waits until the talk has logged a state, so that runUntilEnded has a running talk to
            // see through.
            for (int i = 0; i < 400 && !rig.logged(std::string("talk: ") + m.script.className + " state"); ++i)
                rig.pass();
            ASSERT_TRUE(rig.runUntilEnded());
            ASSERT_TRUE(sequence.until(4)) << "rising after the refusal";
            sequence.animation(466, Ended, 7);
            rig.pass();
            EXPECT_EQ(sequence.stage(), -100);
            // The refusal goes from 6 straight to the rising and ends at 7, without the stages
            // from 8 on.
            EXPECT_EQ(sequence.stages(), (std::vector<int>{0, 2, 3, 4, 5, 6, 4, 7}));
            EXPECT_EQ(sequence.shrine->flags() & 0xC000u, 0u);
            EXPECT_TRUE(rig.journal.empty());
            EXPECT_FALSE(npcTable[0].isScriptHeld());
            EXPECT_EQ(rig.hudModes.back(), 7);
            EXPECT_EQ(rig.hudSlots.back(), 1);
        }
    }
    services = saved;
}

TEST_F(VirtueShrinesTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Tries every branch of five entries, with the cleansed flag off and on: 3 shrines by 5 by 2
    // makes 30 walks. A truncated walk also fails, since paths it did not reach would prove
    // nothing.
    for (const Member& m : members) {
        for (int entry : {0, 2, 3, 100, 101}) {
            for (bool cleansed : {false, true}) {
                SCOPED_TRACE(testing::Message() << m.name << " entry " << entry << " cleansed " << cleansed);
                npcTable[0].clearScriptHeld();
                std::map<int, int> flags;
                if (cleansed)
                    flags[m.script.cleansedFlag] = 1;
                const PathWalk walk = walkPaths(rig, talkHandlerOf(m.script.npc), m.script.npc, entry, flags);
                EXPECT_TRUE(walk.unended.empty());
                EXPECT_FALSE(walk.truncated);
            }
        }
    }
}

} // namespace
