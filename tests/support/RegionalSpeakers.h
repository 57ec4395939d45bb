#pragma once
// The regional dialogue classes built so far, each by its NPC with its entry states (0: the
// player's talk), and a talk rig cast that holds all of them. The regions still to come append
// their speakers here; the register check and the dialogue benchmark read this one list.

#include "tests/support/TalkRig.h"

#include <vector>

struct RegionalSpeaker {
    int npc;
    std::vector<int> entries;
};

inline const std::vector<RegionalSpeaker>& regionalSpeakers()
{
    static const std::vector<RegionalSpeaker> speakers = {
        // Millbrook and its surroundings.
        {109, {0}}, {129, {0, 2, 100}}, {268, {100}}, {269, {100, 101, 102, 103, 104, 105}}, {272, {100}},
        {84, {0, 100}}, {246, {0, 100}}, {174, {0, 2}}, {270, {0, 100}},
        // Vezereve, the Rozavud and the staff cave.
        {281, {0}}, {279, {0, 2}}, {95, {0, 7}}, {71, {0, 2}}, {72, {0, 100}}, {280, {0, 2}}, {162, {0}},
        {275, {0}}, {147, {0}}, {20, {100}}, {146, {0, 2}}, {240, {0, 2, 100, 101}}, {292, {6, 7, 100, 101}},
        {282, {100}}, {93, {0, 2}}, {65, {0, 2, 100}}, {276, {0}}, {290, {0, 100}}, {273, {0, 16, 41, 100}},
        {278, {0, 100, 101, 102, 103}}, {96, {100, 106}},
        // The virtue shrines of honesty, sacrifice and compassion.
        {294, {0, 100, 101}}, {58, {0, 100, 101}}, {291, {0, 100, 101}},
        // The gypsy camp near Rerov and Lakemere.
        {7, {0, 100}}, {11, {0, 2}}, {62, {0, 12}}, {26, {0, 9, 10, 100}}, {81, {0, 2, 100}}, {39, {0, 4, 23}},
        {30, {0, 26}}, {41, {0, 2}}, {23, {0, 9, 31}}, {25, {0, 100}}, {12, {0, 100, 101}}, {170, {0}}, {169, {0}},
    };
    return speakers;
}

// The records that stand for a kind: the townsman 162, the guards 81 and the gypsies 169 and 170.
inline bool isSharedRecord(int npc)
{
    return npc == 162 || npc == 81 || npc == 169 || npc == 170;
}

// Every speaker as a rig character (the kinds as shared records), and the mayor (27), whom Peg Leg
// Joe's talk names.
inline std::vector<TalkRig::Character> regionalCast()
{
    std::vector<TalkRig::Character> characters;
    for (const RegionalSpeaker& speaker : regionalSpeakers())
        characters.push_back({speaker.npc, "Someone", -1, 1000, 1000, isSharedRecord(speaker.npc)});
    characters.push_back({27, "Aidon"});
    return characters;
}
