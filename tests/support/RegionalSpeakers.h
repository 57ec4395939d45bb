#pragma once
// The regional dialogue classes, each by its NPC with its entry states (0: the player's talk), and
// a talk rig cast that holds all of them. The region tables' check, the register check and the
// dialogue benchmark read this one list.

#include "tests/support/TalkRig.h"

#include <algorithm>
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
        // The capital's tavern and impostor, townsfolk in need and traders.
        {101, {0, 100}}, {116, {0, 2, 100}}, {286, {0, 2, 9, 11}}, {49, {0, 2, 8}}, {82, {0, 2}}, {100, {0, 2}},
        {227, {0}}, {166, {0, 2}}, {40, {0, 2}}, {24, {0, 100, 101}}, {284, {0, 100}},
        // Scornhold's captives and the drowned crew.
        {289, {0, 100, 101, 102, 103, 11, 13}}, {264, {0}}, {118, {2}}, {182, {0}},
        // Rozezidad'o Rid.
        {36, {0, 100, 6, 18}}, {349, {0, 2, 8}}, {338, {100}}, {348, {2, 100}}, {347, {0}}, {336, {0, 2, 10}},
        {337, {0}}, {345, {0, 101}}, {346, {0, 100}}, {342, {0, 100}}, {341, {0}}, {343, {0, 23, 31}},
        {339, {0, 2}}, {344, {0, 100, 101, 102, 103, 104}}, {335, {0, 2}}, {189, {0, 100, 101}}, {340, {0, 2}},
        {350, {0, 2}}, {351, {0}}, {156, {0}}, {168, {0}}, {167, {0}},
        // The capital: the ruler and the mayor.
        {1, {0, 100, 101, 102, 103, 104, 105, 106}}, {27, {0, 22, 33, 100, 101, 102, 103}},
        // The capital: the shrine keeper, the exile policy, the castle household, the charity money, the
        // museum, the seer, the abbot and the mage.
        {83, {0, 2, 5}}, {261, {0, 2}}, {150, {0}}, {223, {0, 2, 100, 101}}, {138, {0, 2}}, {171, {0, 2, 99}},
        {135, {0, 2}}, {115, {0, 100}}, {133, {0, 2}}, {257, {0, 2, 100}}, {94, {0, 2}}, {55, {0, 2, 100}},
        {200, {0}}, {88, {0, 2}}, {216, {0, 100}}, {22, {0, 2}}, {91, {0, 2}}, {3, {0}}, {13, {0, 2, 17}},
        // The capital: the jail, Scornhold, Lakemere's cell, the docks and the townsfolk.
        {256, {0, 2, 3, 100, 101, 102, 103, 104}}, {265, {0, 100, 101, 102}}, {262, {0, 100}}, {263, {0}},
        {283, {0, 100, 101}}, {119, {0}}, {259, {0, 100, 101}}, {57, {0, 2, 101, 102, 103, 104}}, {132, {0, 2}},
        {38, {0, 100}}, {226, {0, 2}}, {285, {0, 100}}, {141, {0, 2}}, {42, {0, 2, 100, 101}}, {295, {0, 2}},
        {258, {0, 2}}, {136, {0, 2, 7, 8, 10, 11}}, {260, {0, 2}},
        // The gypsy camp near Rerov and Lakemere.
        {7, {0, 100}}, {11, {0, 2}}, {62, {0, 12}}, {26, {0, 9, 10, 100}}, {81, {0, 2, 100}}, {39, {0, 4, 23}},
        {30, {0, 26}}, {41, {0, 2}}, {23, {0, 9, 31}}, {25, {0, 100}}, {12, {0, 100, 101}}, {170, {0}}, {169, {0}},
    };
    return speakers;
}

// The records that stand for a kind: the townsman 162, the guards 81, the gypsies 169 and 170 and the
// pirates 167 and 168.
inline bool isSharedRecord(int npc)
{
    return npc == 162 || npc == 81 || npc == 169 || npc == 170 || npc == 167 || npc == 168;
}

// Every speaker as a rig character (the generic townsman 162 and the pirates 167 and 168 as shared
// records), and those who speak or stand in their talks without a dialogue of their own here:
// Dureviriri (161) at the ruler's duel, Keller (257), Roprick (135) and Elva (227) in the jail's and the
// docks' talks.
inline std::vector<TalkRig::Character> regionalCast()
{
    std::vector<TalkRig::Character> characters;
    for (const RegionalSpeaker& speaker : regionalSpeakers())
        characters.push_back({speaker.npc, "Someone", -1, 1000, 1000, isSharedRecord(speaker.npc)});
    for (int npc : {119, 161, 42, 261, 257, 135, 227}) {
        const bool speaks = std::any_of(characters.begin(), characters.end(),
                                        [npc](const TalkRig::Character& c) { return c.npc == npc; });
        if (!speaks)
            characters.push_back({npc, "Someone"});
    }
    return characters;
}
