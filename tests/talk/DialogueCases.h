#pragma once
// A table row for a dialogue through the talk rig: the flags set before, the entry state and the
// picks (by target state); what the talk then did: its offers (the states of each, top first), the
// number of lines, the flags it changed, the journal entries, whether it was staged, the triggers it
// ran and the fights it started.

#include "talk/GlobalFlags.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

struct DialogueCase {
    const char* name;
    std::vector<int> flags;
    int entry;
    std::vector<int> picks;
    std::vector<std::vector<int>> offers;
    std::size_t lines;
    std::map<int, int> changedFlags;
    std::size_t journal;
    bool staged = true;
    std::vector<std::pair<int, int>> triggers = {};   // item type and trigger number
    std::vector<std::pair<int, int>> fights = {};     // attacker and target types
};

inline void runDialogueCase(TalkRig& rig, int npc, const DialogueCase& c)
{
    SCOPED_TRACE(c.name);
    rig.reset();
    for (int flag : c.flags)
        GlobalFlags::set(flag, 1);
    rig.pickStates.assign(c.picks.begin(), c.picks.end());
    rig.start(talkHandlerOf(npc), npc, c.entry);
    ASSERT_TRUE(rig.runUntilEnded());
    std::vector<std::vector<int>> offers;
    for (const TalkRig::Offer& offer : rig.offers)
        offers.push_back(offer.states);
    EXPECT_EQ(offers, c.offers);
    EXPECT_EQ(rig.lines.size(), c.lines);
    EXPECT_EQ(rig.changedFlags(), c.changedFlags);
    EXPECT_EQ(rig.journal.size(), c.journal);
    EXPECT_EQ(!rig.musicScales.empty(), c.staged) << "staged";
    EXPECT_EQ(rig.triggers, c.triggers);
    EXPECT_EQ(rig.fights, c.fights);
}

// The path walker from every entry state under every flag set: each path ends.
inline void walkEveryEntry(TalkRig& rig, int npc, const std::vector<int>& entries,
                           const std::vector<std::map<int, int>>& flagSets, int maxRuns = 200, int maxDepth = 6)
{
    for (int entry : entries) {
        for (const auto& flags : flagSets) {
            SCOPED_TRACE(testing::Message() << "NPC " << npc << " entry " << entry << " with " << flags.size()
                                            << " flags");
            const PathWalk walk = walkPaths(rig, talkHandlerOf(npc), npc, entry, flags, maxRuns, maxDepth);
            EXPECT_TRUE(walk.unended.empty());
            EXPECT_FALSE(walk.truncated);
        }
    }
}
