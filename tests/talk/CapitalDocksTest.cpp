// Peiter's news and teasing, Tobrin's four draws and Olsen's weapon styles through the talk rig;
// the walker over every entry.

#include "core/Random.h"
#include "talk/dialogues/OlsenConversationProcess.h"
#include "talk/dialogues/PeiterConversationProcess.h"
#include "talk/dialogues/TobrinConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Peiter = PeiterConversationProcess::Npc;
constexpr int Tobrin = TobrinConversationProcess::Npc;
constexpr int Olsen = OlsenConversationProcess::Npc;

class CapitalDocksTest : public ::testing::Test {
protected:
    TalkRig rig{{{Peiter, "Peiter"}, {Tobrin, "Tobrin"}, {TobrinConversationProcess::Guard, "Roprick"}, {Olsen, "Olsen"}}};
};

TEST_F(CapitalDocksTest, PeiterByTheStory)
{
    // The rows also fix which flag wins when several are set. Flag 2 with 316 brings the news of
    // the arrest, but adding 15 cuts the talk to a greeting. Flag 12 brings the goat once: that
    // talk sets 32, and with 32 set only a greeting is left. Declining at the first offer with
    // state 5 sets no flag and adds no journal entry.
    const DialogueCase cases[] = {
        {"before the shrine: Zuriv's ship", {}, 0, {6, 9}, {{6, 5}, {9, 8, 7}}, 8, {{592, 1}}, 1},
        {"too good to drink", {}, 0, {6, 8}, {{6, 5}, {9, 8, 7}}, 8, {{592, 1}}, 1},
        {"no thank you", {}, 0, {5}, {{6, 5}}, 3, {}, 0},
        {"the shrine cleansed: the pirate ghosts", {2}, 0, {13, 14}, {{13, 12}, {14, 15}}, 5, {{593, 1}}, 1},
        {"Zuriv arrested: the news", {2, 316}, 0, {18, 19, 20, 7},
         {{20, 19, 18, 7}, {20, 19, 7}, {20, 18, 7}, {19, 18, 7}}, 9, {{594, 1}}, 1},
        {"Zuriv rescued comes first: a greeting", {2, 15, 316}, 0, {}, {}, 1, {}, 0},
        {"the late stage: the goat, once", {2, 12}, 0, {22}, {{22, 23}}, 3, {{32, 1}}, 0},
        {"the late stage again: a greeting", {2, 12, 32}, 0, {}, {}, 1, {}, 0},
        {"approach before the shrine", {}, 2, {}, {}, 1, {}, 0, false},
        {"approach after", {2}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Peiter, c);
}

TEST_F(CapitalDocksTest, TobrinDrawsEachOfHisFourPleas)
{
    // Flag 12 switches Tobrin to a second group of four pleas, so the whole search runs once for
    // each group.
    for (const std::vector<int>& flags : {std::vector<int>{}, std::vector<int>{12}}) {
        std::map<std::string, std::size_t> seen;   // first line and the number of lines
        // The fixed seed makes the draws repeat from one test run to the next. It is set once,
        // outside the loop, since seeding before each talk would give the same draw every time.
        seedRandom(7);
        // The search stops as soon as four different first lines have turned up; 200 rounds of two
        // entries, 400 talks, is the upper bound that keeps a plea that never comes from looping
        // forever.
        for (int run = 0; run < 200 && seen.size() < 4; ++run) {
            for (int entry : {0, 100}) {
                // The reset has to come before the flags, so that each talk starts from these
                // flags alone and lines.front() is this talk's first line.
                rig.reset();
                for (int flag : flags)
                    GlobalFlags::set(flag, 1);
                rig.start(talkHandlerOf(Tobrin), Tobrin, entry);
                ASSERT_TRUE(rig.runUntilEnded());
                ASSERT_FALSE(rig.lines.empty());
                // emplace keeps the first count for a plea that is drawn again.
                seen.emplace(rig.lines.front().text, rig.lines.size());
                EXPECT_TRUE(rig.offers.empty());
            }
        }
        ASSERT_EQ(seen.size(), 4u) << "flags " << flags.size();
        // The map is sorted by text, so the line counts go into a multiset and compare without
        // regard to which plea has which length: three of one line and one of three without flag
        // 12, or lengths 1, 1, 2 and 4 with it.
        std::multiset<std::size_t> counts;
        for (const auto& [line, count] : seen)
            counts.insert(count);
        EXPECT_EQ(counts, (flags.empty() ? std::multiset<std::size_t>{1, 1, 1, 3} : std::multiset<std::size_t>{1, 1, 2, 4}));
    }
    runDialogueCase(rig, Tobrin, {"the last visit: no draw", {12, 222}, 100, {}, {}, 3, {}, 0});
    runDialogueCase(rig, Tobrin, {"another entry: nothing", {}, 2, {}, {}, 0, {}, 0, false});
}

TEST_F(CapitalDocksTest, OlsenTalksWeaponStylesOnce)
{
    // Only the talk about styles sets flag 252; leaving with state 4 keeps it clear, so the first
    // meeting can come again. Flag 269 turns the later encouragement into praise for a hero.
    const DialogueCase cases[] = {
        {"first meeting: the styles end the talk", {}, 0, {6, 5}, {{6, 5, 4}, {5, 4}}, 8, {{252, 1}}, 0},
        {"first meeting: goodbye", {}, 0, {4}, {{6, 5, 4}}, 3, {}, 0},
        {"met: encouragement", {252}, 0, {}, {}, 1, {}, 0},
        {"after the Abyss: the hero", {252, 269}, 0, {}, {}, 1, {}, 0},
        {"approach", {}, 2, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Olsen, c);
}

TEST_F(CapitalDocksTest, WalkerEndsEveryPathOfEveryEntry)
{
    // One list serves all three speakers. Flags 222 and 269 stand here without the 12 and 252 they
    // come with in the cases above, so the walker also tries those combinations.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{2, 1}}, {{2, 1}, {316, 1}}, {{2, 1}, {15, 1}}, {{2, 1}, {12, 1}}, {{2, 1}, {12, 1}, {32, 1}},
        {{222, 1}}, {{252, 1}}, {{269, 1}}};
    walkEveryEntry(rig, Peiter, {0, 2}, flagSets, 400);
    walkEveryEntry(rig, Tobrin, {0, 100}, flagSets);
    walkEveryEntry(rig, Olsen, {0, 2}, flagSets);
}

} // namespace
