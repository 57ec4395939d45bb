// The capital's jail guard, the treasure hunter in Scornhold's crushing trap, the two skeletons and
// the court musician through the talk rig; the walker over every entry.

#include "npc/NPCRecord.h"
#include "talk/dialogues/SimonConversationProcess.h"
#include "talk/dialogues/Skeleton1ConversationProcess.h"
#include "talk/dialogues/Skeleton2ConversationProcess.h"
#include "talk/dialogues/SionaConversationProcess.h"
#include "talk/dialogues/ThadiousConversationProcess.h"
#include "talk/dialogues/TysonConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace capitaljailtest {

constexpr int Avatar = 0;
constexpr int Tyson = TysonConversationProcess::Npc;
constexpr int Thadious = ThadiousConversationProcess::Npc;
constexpr int Skeleton1 = Skeleton1ConversationProcess::Npc;
constexpr int Skeleton2 = Skeleton2ConversationProcess::Npc;
constexpr int Siona = SionaConversationProcess::Npc;
constexpr int Simon = SimonConversationProcess::Npc;
constexpr int Piece = ThadiousConversationProcess::KiranPiece;
constexpr int PieceTag = ThadiousConversationProcess::KiranPieceTag;

class CapitalJailTest : public ::testing::Test {
protected:
    // The rig is built with items, for the stone piece and the sheet music that two of the talks
    // hand over.
    TalkRig rig{{{Tyson, "Tyson"},
                 {TysonConversationProcess::Inmate, "Inmate"},
                 {Thadious, "Thadious"},
                 {Skeleton1, "Skeleton"},
                 {Skeleton2, "Skeleton2"},
                 {Siona, "Siona"},
                 {Simon, "Simon"}},
                TalkRig::WithItems,
                {Piece, SionaConversationProcess::SheetMusic}};
    RigAreas areas;
};

TEST_F(CapitalJailTest, TysonWarnsThreeTimesLocksUpAndReleases)
{
    // Entries 100 to 102 are the three warnings, and only the third changes a flag, setting 251.
    // Letting the avatar out through 103 leaves 251 set, which is why a later talk with 250 and
    // 251 is a dismissal and not a greeting. Entries 2 and 104 both fire trigger 1; with flag 756
    // entry 2 also goes on into his talk, and entry 3 fires trigger 2 without a word.
    const DialogueCase cases[] = {
        {"never introduced: he asks what the avatar does here", {}, 0, {5, 6}, {{5, 4, 6}, {4, 6}}, 3, {{250, 1}}, 0},
        {"the inmates, then leaving", {}, 4, {6}, {{5, 6}}, 4, {}, 0},
        {"introduced: a greeting", {250}, 0, {}, {}, 1, {}, 0},
        {"introduced and locked up: get out", {250, 251}, 0, {}, {}, 1, {}, 0},
        {"first warning", {}, 100, {}, {}, 1, {}, 0},
        {"second warning", {}, 101, {}, {}, 2, {}, 0},
        {"third warning: locked up", {}, 102, {}, {}, 1, {{251, 1}}, 0},
        {"let out again", {251}, 103, {}, {}, 1, {}, 0},
        {"approach: trigger 1 and the unstaged challenge", {}, 2, {}, {}, 1, {}, 0, false, {{Tyson, 1}}},
        {"approach again through 104", {}, 104, {}, {}, 1, {}, 0, false, {{Tyson, 1}}},
        {"approach with 756: into his talk", {756}, 2, {6}, {{5, 4, 6}}, 3, {}, 0, true, {{Tyson, 1}}},
        {"leaving: trigger 2", {}, 3, {}, {}, 0, {}, 0, false, {{Tyson, 2}}},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Tyson, c);
}

TEST_F(CapitalJailTest, TysonsThirdWarningIsRememberedByTheNextTalk)
{
    // Picks 5 and 6 are those of the table's first row, which sets flag 250; without it the last
    // talk would be an introduction.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Tyson), Tyson, 0, {}, {5, 6}));
    // These entries run through start, with no flags given, so what one sets is still there for
    // the next: 102 sets 251 and 103 leaves it.
    for (int entry : {100, 101, 102, 103}) {
        rig.start(talkHandlerOf(Tyson), Tyson, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }
    // Clearing the lines leaves only the last talk's words for the comparison.
    rig.lines.clear();
    rig.start(talkHandlerOf(Tyson), Tyson, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"I said get out of here."}));
}

TEST_F(CapitalJailTest, ThadiousRewardsOnlyInsideTheTrapChamber)
{
    rig.give(Thadious, Piece, 0, PieceTag);
    // The value is read before any talk, as the base that both the unrewarded and the rewarded
    // cases are measured from.
    const int mana = getNpcRecord(Avatar)->maxMana;
    // This must run before area 51 is covered. The flag and entry are the same as in the first
    // rescue below, so the area alone makes the difference between silence and the reward.
    runDialogueCase(rig, Thadious, {"walls stopped outside area 51: nothing", {180}, 102, {}, {}, 0, {}, 0, false});
    EXPECT_EQ(getNpcRecord(Avatar)->maxMana, mana) << "no karma outside";
    EXPECT_TRUE(rig.tagsNear(Avatar, Piece).empty());

    areas.cover({51});
    // Flag 180 decides the first offer: with it state 4 stands beside 5, without it state 6 does.
    const DialogueCase saved[] = {
        {"saved, knows of the stone", {180}, 102, {4}, {{4, 5}}, 4, {{181, 1}}, 0},
        {"saved, asks what he does here", {}, 102, {6}, {{6, 5}}, 5, {{181, 1}}, 0},
        {"saved, waves off the debt", {}, 102, {5}, {{6, 5}}, 5, {{181, 1}}, 0},
    };
    // The first rescue runs apart from the others because only here does Thadious still hold the
    // piece he was given, so its passing from him to the avatar can be checked.
    runDialogueCase(rig, Thadious, saved[0]);
    EXPECT_EQ(getNpcRecord(Avatar)->maxMana, mana + 1);
    EXPECT_EQ(rig.tagsNear(Avatar, Piece), (std::vector<int>{PieceTag}));
    EXPECT_TRUE(rig.held(Thadious, Piece).empty()) << "his piece is gone";
    // Kept as it stands: flag 181 is never read, so every rescue gives a piece again.
    for (const DialogueCase& c : {saved[1], saved[2]}) {
        // The mana is expected at one above the base after each case, not at two and three above,
        // so a case starts from a fresh record. The pieces do add up across cases, which gives
        // three tags at the end.
        runDialogueCase(rig, Thadious, c);
        EXPECT_EQ(getNpcRecord(Avatar)->maxMana, mana + 1);
    }
    EXPECT_EQ(rig.tagsNear(Avatar, Piece), (std::vector<int>{PieceTag, PieceTag, PieceTag}));
}

TEST_F(CapitalJailTest, ThadiousScreamsAndRestsByArea)
{
    runDialogueCase(rig, Thadious, {"walls closing: unvoiced scream", {}, 100, {}, {}, 1, {}, 0, false});
    // The case before has checked that exactly one line was spoken, so front() has a line to look
    // at.
    EXPECT_FALSE(rig.lines.front().positional);
    runDialogueCase(rig, Thadious, {"still closing", {}, 101, {}, {}, 1, {}, 0, false});
    runDialogueCase(rig, Thadious, {"talked to, 486 clear: nothing", {}, 0, {}, {}, 0, {}, 0, false});
    // Flag 486 alone brings the line about rest; the same flag inside area 25, covered just below,
    // brings nothing. The order matters, as this case needs the area uncovered.
    runDialogueCase(rig, Thadious, {"away from area 25 after 486: must rest", {486}, 0, {}, {}, 1, {}, 0});
    areas.cover({25});
    runDialogueCase(rig, Thadious, {"inside area 25: nothing", {486}, 0, {}, {}, 0, {}, 0, false});
}

TEST_F(CapitalJailTest, SkeletonsBanterOnlyWhileBothStandAndAlwaysAttack)
{
    // Each pair is the one who attacks and the target: both skeletons go for the avatar.
    const std::vector<std::pair<int, int>> both = {{Skeleton1, Avatar}, {Skeleton2, Avatar}};
    runDialogueCase(rig, Skeleton1, {"both alive", {}, 100, {}, {}, 4, {}, 0, true, {}, both});
    std::vector<int> speakers;
    for (const TalkRig::Line& line : rig.lines)
        speakers.push_back(line.speaker);
    EXPECT_EQ(speakers, (std::vector<int>{Skeleton1, Skeleton2, Skeleton1, Skeleton2}));
    for (int dead : {Skeleton1, Skeleton2}) {
        rig.reset();
        // The flag is set after the reset and right before the start, so the talk sees one dead
        // skeleton. Either death silences the banter, yet both fights are still expected, the dead
        // one's included.
        getNpcRecord(dead)->flags |= NPCRecord::flagDead;
        rig.start(talkHandlerOf(Skeleton1), Skeleton1, 100);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_TRUE(rig.lines.empty()) << dead;
        EXPECT_EQ(rig.fights, both) << dead;
        // The flag is taken off again so that the next round, and the cases after the loop, do not
        // find two dead skeletons.
        getNpcRecord(dead)->flags &= ~NPCRecord::flagDead;
    }
    runDialogueCase(rig, Skeleton1, {"talked to: nothing", {}, 0, {}, {}, 0, {}, 0, false});
    for (int silent : {Skeleton2, Simon}) {
        for (int entry : {0, 2, 100})
            runDialogueCase(rig, silent, {"silent", {}, entry, {}, {}, 0, {}, 0, false});
    }
}

TEST_F(CapitalJailTest, SionaLessonCycle)
{
    // The lesson runs over several rows. With 280 set, state 13 leads to the offer of 16, which
    // sets 282 and fires trigger 2. Calling music a frivolity through 14 sets 281 instead; on the
    // next visit 16 clears 281, listed as a change to 0, and sets 282. Entry 101 then looks at
    // 283: if it is set she praises the avatar, and flag 596 keeps the journal entry from being
    // added twice.
    const DialogueCase cases[] = {
        {"stranger: her name, music, goodbye", {}, 0, {6, 7, 5}, {{6, 7, 5}, {7, 5}, {5}}, 6, {{404, 1}}, 0},
        {"stranger who knows her name", {404}, 0, {7, 5}, {{7, 5}, {5}}, 5, {}, 0},
        {"the Avatar before the turning point: her song", {2}, 0, {}, {}, 1, {}, 0},
        {"her song, the offer, the sheet music", {2, 280}, 0, {13, 16}, {{23, 14, 13, 5}, {16, 15, 5}}, 4, {{282, 1}},
         0, true, {{Siona, 1}, {Siona, 2}}},
        {"music a frivolity", {2, 280}, 0, {14, 13, 15, 5}, {{23, 14, 13, 5}, {13, 5}, {16, 15, 5}, {16, 5}}, 7,
         {{281, 1}}, 0, true, {{Siona, 1}}},
        {"hope for a change of heart, then playing", {2, 280, 281}, 0, {16}, {{16, 15, 5}}, 2, {{281, 0}, {282, 1}},
         0, true, {{Siona, 2}}},
        {"name known: no name question", {2, 280, 404}, 0, {5}, {{14, 13, 5}}, 2, {}, 0},
        {"name asked later", {2, 280}, 0, {23, 5}, {{23, 14, 13, 5}, {14, 13, 5}}, 3, {{404, 1}}, 0},
        {"has the sheet music", {2, 280, 282}, 0, {}, {}, 1, {}, 0},
        {"played: praise and the journal", {283}, 101, {}, {}, 3, {{596, 1}}, 1},
        {"played again: no second entry", {283, 596}, 101, {}, {}, 3, {}, 0},
        {"did not play", {}, 101, {}, {}, 2, {}, 0},
        {"started by the world: nothing", {2}, 100, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Siona, c);
    // Items stay with the avatar from case to case, and two rows of the table already end in state
    // 16, which brings the sheet music. Emptying the inventory first lets one more run show that a
    // single lesson gives exactly one sheet.
    rig.emptyInventory(Avatar);
    // Index 3 is the row with the song, the offer and the sheet music; a row added above it would
    // shift the index.
    runDialogueCase(rig, Siona, cases[3]);
    EXPECT_EQ(rig.tagsNear(Avatar, SionaConversationProcess::SheetMusic),
              (std::vector<int>{SionaConversationProcess::SheetMusicTag}));
}

TEST_F(CapitalJailTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Area 51 is covered so that the walker can get into Thadious's rescue talk, which is silent
    // elsewhere. Area 25 stays uncovered, which leaves his line about rest within reach for the
    // set with 486.
    areas.cover({51});
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{250, 1}}, {{250, 1}, {251, 1}}, {{756, 1}}, {{180, 1}, {486, 1}}, {{2, 1}}, {{2, 1}, {280, 1}},
        {{2, 1}, {280, 1}, {281, 1}}, {{2, 1}, {280, 1}, {282, 1}, {404, 1}}, {{283, 1}}};
    // Skeleton2 and Simon are not walked; the banter test shows them silent at entries 0, 2 and
    // 100.
    walkEveryEntry(rig, Tyson, {0, 2, 3, 100, 101, 102, 103, 104}, flagSets);
    walkEveryEntry(rig, Thadious, {0, 100, 101, 102}, flagSets);
    walkEveryEntry(rig, Skeleton1, {0, 100}, flagSets);
    walkEveryEntry(rig, Siona, {0, 100, 101}, flagSets, 400);
}

} // namespace capitaljailtest
