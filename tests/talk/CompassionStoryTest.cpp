// The story of compassion as one run through the talk rig: the talks follow each other in one
// world, the flags and items they move carried from one to the next; what the world itself does
// (the raid, the rescue fight, the cleansing, the Wyvern's return, the money found) is set by hand
// between them. Each talk is checked for the states it ran, the flags it changed, the journal
// entries, the items that moved and the maximum mana gained.

#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/AidonConversationProcess.h"
#include "talk/dialogues/KilliganConversationProcess.h"
#include "talk/dialogues/KimberlyConversationProcess.h"
#include "talk/dialogues/LydiaConversationProcess.h"
#include "talk/dialogues/MargeryConversationProcess.h"
#include "talk/dialogues/MeribethConversationProcess.h"
#include "talk/dialogues/RenaldConversationProcess.h"
#include "talk/dialogues/SarahConversationProcess.h"
#include "talk/dialogues/ShrineCompassionConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace compassionstorytest {

using Mayor = AidonConversationProcess;
constexpr int Avatar = 0;
constexpr int Sarah = SarahConversationProcess::Npc;
constexpr int Meribeth = MeribethConversationProcess::Npc;
constexpr int Aidon = Mayor::Npc;
constexpr int Lydia = LydiaConversationProcess::Npc;
constexpr int Margery = MargeryConversationProcess::Npc;
constexpr int Renald = RenaldConversationProcess::Npc;
constexpr int Kimberly = KimberlyConversationProcess::Npc;
constexpr int Killigan = KilliganConversationProcess::Npc;
constexpr int Shrine = ShrineCompassionConversationProcess::Npc;

constexpr int Heart = Mayor::Heart;
constexpr int Potion = MeribethConversationProcess::PotionType;
constexpr int Food = LydiaConversationProcess::Food;
constexpr int Gold = ScriptServices::GoldType;
constexpr int Wine = KimberlyConversationProcess::Wyvernwine;
constexpr int Money = KimberlyConversationProcess::Money;
constexpr int CompassionSpell = 37;

// Flags the world sets outside the talks.
constexpr int RaidHappened = 3;
constexpr int WyvernBack = 59;
constexpr int MoneyStoryOpened = 12;
constexpr int MoneyTakenFromKilligan = 23;

const char* const Mantra = ShrineCompassionConversationProcess::shrine.mantra;

// Who holds what: the items counted for each holder, by type (the Heart and the money one item
// each, the others by their quantity).
const int holders[] = {Avatar, Aidon, Kimberly};
const int tracked[] = {Heart, Potion, Food, Gold, Wine, Money};
using Holding = std::map<std::pair<int, int>, int>;   // (holder, type) -> amount

struct Step {
    const char* what;
    std::vector<int> worldFlags;   // set before the talk, as the world would
    std::vector<int> found;        // items the world puts in the avatar's pack before the talk
    int npc;
    int entry;
    std::vector<int> picks;        // by target state
    std::vector<std::string> typed;
    std::vector<int> states;       // the states the talk ran, in order
    std::map<int, int> changed;
    std::size_t journal;
    Holding moved = {};
    int manaGained = 0;
    std::vector<std::pair<int, int>> triggers = {};
};

class CompassionStoryTest : public ::testing::Test {
protected:
    TalkRig rig{{{Sarah, "Sarah"},
                 {Meribeth, "Meribeth"},
                 {Aidon, "Aidon"},
                 {Mayor::PegLegJoe, "Peg Leg Joe"},
                 {Mayor::Bailey, "Bailey"},
                 {Mayor::Leon, "Leon"},
                 {Lydia, "Lydia"},
                 {Margery, "Margery"},
                 {Renald, "Renald"},
                 {Kimberly, "Kimberly"},
                 {Killigan, "Killigan"},
                 {Shrine, "Shrine of Compassion"}},
                TalkRig::WithItems,
                {Heart, Potion, Food, Wine, Money}};

    Holding holding() const
    {
        Holding now;
        for (int holder : holders)
            for (int type : tracked)
                now[{holder, type}] = type == Heart || type == Money
                                          ? static_cast<int>(rig.held(holder, type).size())
                                          : rig.quantity(holder, type);
        return now;
    }

    // One talk of the story, from where the story stands: nothing is reset but the recorders.
    void play(const Step& s)
    {
        SCOPED_TRACE(s.what);
        for (int flag : s.worldFlags)
            GlobalFlags::set(flag, 1);
        for (int type : s.found)
            rig.give(Avatar, type);
        rig.lines.clear();
        rig.offers.clear();
        rig.journal.clear();
        rig.triggers.clear();
        rig.log.clear();
        rig.pickStates.assign(s.picks.begin(), s.picks.end());
        rig.typedAnswers.assign(s.typed.begin(), s.typed.end());
        const Holding before = holding();
        const int mana = npcTable[Avatar].maxMana;

        rig.start(talkHandlerOf(s.npc), s.npc, s.entry);
        ASSERT_TRUE(rig.runUntilEnded());

        std::vector<int> states;
        for (const std::string& line : rig.log) {
            const std::size_t at = line.find(" state ");
            if (line.rfind("talk: ", 0) == 0 && at != std::string::npos)
                states.push_back(std::stoi(line.substr(at + 7)));
        }
        EXPECT_EQ(states, s.states);
        EXPECT_TRUE(rig.pickStates.empty()) << "a pick was not offered";
        EXPECT_EQ(rig.changedFlags(), s.changed);
        EXPECT_EQ(rig.journal.size(), s.journal);
        Holding moved;
        for (const auto& [key, amount] : holding())
            if (amount != before.at(key))
                moved[key] = amount - before.at(key);
        EXPECT_EQ(moved, s.moved);
        EXPECT_EQ(npcTable[Avatar].maxMana - mana, s.manaGained);
        EXPECT_EQ(rig.triggers, s.triggers);
        // The shrine's answer in the cleansing leaves the avatar held; the sequence lets go of him
        // before its closing talk.
        if (s.npc == Shrine && s.entry == 100) {
            npcTable[Avatar].clearScriptHeld();
            resumeNpcActivity(Avatar);
        }
    }
};

TEST_F(CompassionStoryTest, FromSarahsIntroductionToTheMoneyReturned)
{
    for (int holder : holders)
        rig.emptyInventory(holder);
    rig.give(Aidon, Heart);
    rig.give(Avatar, Potion, 1);
    rig.give(Avatar, Gold, 25);
    npcTable[Avatar].knownSpells[CompassionSpell / 8] = 0;

    const Step story[] = {
        // Before the raid.
        {"Sarah: the shrine, the sigil and the mantra", {}, {}, Sarah, 0, {6, 9, 12, 14, 13, 16, 10}, {},
         {1, 6, 9, 12, 14, 13, 16, 10}, {{65, 1}, {523, 1}, {526, 1}, {524, 1}, {63, 1}, {529, 1}, {527, 1}}, 5},
        {"Meribeth flirts; her father may know of the sigil", {}, {}, Meribeth, 0, {12, 9}, {}, {1, 13, 12, 9},
         {{401, 1}, {575, 1}}, 1},
        {"Aidon's first meeting: uneasy about the sigil", {}, {}, Aidon, 0, {5, 25, 9}, {}, {1, 32, 35, 5, 25, 9},
         {{361, 1}, {545, 1}}, 1},
        {"the speech hands over to his trigger", {}, {}, Aidon, 100, {}, {}, {100, 29, 7}, {},
         0, {}, 0, {{Aidon, 1}}},
        {"the trigger plays the raid: the cry", {}, {}, Aidon, 101, {}, {}, {101}, {}, 0},
        {"the raid: his daughter, Joe's warning", {}, {}, Aidon, 102, {}, {}, {102}, {}, 0},
        {"the raid: Joe slays the beast", {}, {}, Aidon, 103, {}, {}, {103}, {}, 0},
        {"the raid: Meribeth carried off", {}, {}, Meribeth, 100, {}, {}, {100}, {}, 0},
        // After the raid: Meribeth is held, her father asks for the rescue.
        {"Meribeth's cry from the goblins", {RaidHappened}, {}, Meribeth, 0, {}, {}, {1}, {}, 0},
        {"Aidon tells where the goblins went", {}, {}, Aidon, 0, {19, 36}, {}, {1, 34, 19, 36}, {{546, 1}, {6, 1}},
         1},
        {"Aidon only begs to hurry", {}, {}, Aidon, 0, {}, {}, {1}, {}, 0},
        {"the rescue", {}, {}, Meribeth, 101, {}, {}, {101}, {{114, 1}}, 0},
        // After the rescue: the Heart, then the shrine.
        {"Aidon, away from his house, gives the Heart", {}, {}, Aidon, 0, {16}, {}, {1, 30, 28, 16, 50, 10},
         {{757, 1}}, 0, {{{Avatar, Heart}, 1}, {{Aidon, Heart}, -1}}},
        {"Sarah urges haste while the Heart is carried", {}, {}, Sarah, 0, {}, {}, {1}, {}, 0},
        {"the shrine's instructions for the mantra", {}, {}, Shrine, 0, {}, {Mantra}, {1, 20, 17, 11}, {{595, 1}},
         1},
        {"the cleansing: the mantra accepted", {}, {}, Shrine, 100, {}, {Mantra}, {100, 19, 4}, {}, 1},
        {"the cleansing: the advancement restores the shrine", {}, {}, Shrine, 101, {}, {}, {101, 8, 10}, {{2, 1}},
         0, {}, 20},
        // After the restoration.
        {"Aidon's thanks and how Meribeth fares", {}, {}, Aidon, 0, {39, 9}, {}, {1, 37, 39, 9}, {}, 0},
        {"Meribeth takes the potion", {}, {}, Meribeth, 0, {18, 10}, {}, {1, 14, 18, 10}, {{462, 1}}, 0,
         {{{Avatar, Potion}, -1}}, 1},
        {"Lydia hands over food", {}, {}, Lydia, 0, {}, {}, {1, 6}, {}, 0, {{{Avatar, Food}, 3}}},
        {"Margery still praises the mayor", {}, {}, Margery, 0, {5, 4}, {}, {1, 5, 4}, {}, 0},
        {"Renald gets his ten gold", {}, {}, Renald, 0, {6}, {}, {1, 5, 6}, {{758, 1}}, 0, {{{Avatar, Gold}, -10}},
         1},
        {"the Wyvern back: Kimberly's two vials", {WyvernBack}, {}, Kimberly, 0, {}, {}, {1, 25}, {{61, 1}}, 0,
         {{{Avatar, Wine}, 2}}},
        {"Kimberly asks for the poor-fund", {MoneyStoryOpened}, {}, Kimberly, 0, {32, 37, 35}, {},
         {1, 26, 32, 37, 35}, {{572, 1}, {7, 1}}, 1},
        {"Killigan admits to the storeroom", {}, {}, Killigan, 0, {13, 11}, {}, {1, 9, 13, 11},
         {{441, 1}, {571, 1}}, 1},
        {"Kimberly hears of his refusal", {}, {}, Kimberly, 0, {}, {}, {1, 28, 34}, {{440, 1}}, 0},
        {"Aidon on the nuns' money", {}, {}, Aidon, 0, {42, 9}, {}, {1, 38, 42, 9}, {{543, 1}}, 1},
        {"the money found: Kimberly gets it", {MoneyTakenFromKilligan}, {Money}, Kimberly, 0, {}, {}, {1, 29},
         {{439, 1}}, 0, {{{Avatar, Money}, -1}, {{Kimberly, Money}, 1}}, 1},
        {"Killigan finds the theft strange", {}, {}, Killigan, 0, {}, {}, {1}, {}, 0},
        {"Kimberly: the power of love", {}, {}, Kimberly, 0, {}, {}, {1, 30}, {}, 0},
    };
    for (const Step& step : story)
        play(step);
    EXPECT_TRUE(npcTable[Avatar].knowsSpell(CompassionSpell));
}

} // namespace compassionstorytest
