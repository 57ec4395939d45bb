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
        // The capital: the jail, Scornhold, Lakemere's cell, the docks and the townsfolk.
        {256, {0, 2, 3, 100, 101, 102, 103, 104}}, {265, {0, 100, 101, 102}}, {262, {0, 100}}, {263, {0}},
        {283, {0, 100, 101}}, {119, {0}}, {259, {0, 100, 101}}, {57, {0, 2, 101, 102, 103, 104}}, {132, {0, 2}},
        {38, {0, 100}}, {226, {0, 2}}, {285, {0, 100}}, {141, {0, 2}}, {42, {0, 2, 100, 101}}, {295, {0, 2}},
        {258, {0, 2}}, {136, {0, 2, 7, 8, 10, 11}}, {260, {0, 2}},
    };
    return speakers;
}

// Every speaker as a rig character (the generic townsman 162 as a shared record), the mayor (27),
// whom Peg Leg Joe's talk names, and the silent participants of the capital's talks (257, 135, 227).
inline std::vector<TalkRig::Character> regionalCast()
{
    std::vector<TalkRig::Character> characters;
    for (const RegionalSpeaker& speaker : regionalSpeakers())
        characters.push_back({speaker.npc, "Someone", -1, 1000, 1000, speaker.npc == 162});
    characters.push_back({27, "Aidon"});
    for (int participant : {257, 135, 227})
        characters.push_back({participant, "Someone"});
    return characters;
}
