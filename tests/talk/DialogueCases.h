#pragma once
// A table row for a dialogue through the talk rig: the flags set before, the entry state and the
// picks (by target state); what the talk then did: its offers (the states of each, top first), the
// number of lines, the flags it changed, the journal entries, whether it was staged, the triggers it
// ran and the fights it started.

#include "talk/GlobalFlags.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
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

// A talk whose table does not hold the record of one of its other participants (absent) goes on
// without that character: it says so once, and from the same flags, entry and picks it speaks
// the lines of the others it speaks with the record. The rig's recorders keep the run without
// the record.
inline std::vector<std::string> linesBesides(const TalkRig& rig, int absent)
{
    std::vector<std::string> texts;
    for (const TalkRig::Line& line : rig.lines)
        if (line.speaker != absent)
            texts.push_back(line.text);
    return texts;
}

inline void expectGoesOnWithout(TalkRig& rig, UsecodeHandler handler, int npc, int entry, int absent,
                                const std::string& talkName, const std::vector<int>& flags = {},
                                const std::vector<int>& picks = {})
{
    SCOPED_TRACE(testing::Message() << talkName << " entry " << entry << " without NPC " << absent);
    ASSERT_TRUE(rig.talkFrom(handler, npc, entry, flags, picks));
    ASSERT_FALSE(rig.lines.empty()) << "the talk speaks no line";
    const std::vector<std::string> expected = linesBesides(rig, absent);

    rig.reset();
    for (int flag : flags)
        GlobalFlags::set(flag, 1);
    rig.pickStates.assign(picks.begin(), picks.end());
    rig.markAbsent(absent);
    rig.start(handler, npc, entry);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.logged("talk: " + talkName + " names NPC " + std::to_string(absent) +
                         ", which the table does not hold"),
              1);
    EXPECT_FALSE(rig.lines.empty());
    EXPECT_EQ(linesBesides(rig, absent), expected);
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
