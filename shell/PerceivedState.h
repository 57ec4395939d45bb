#pragma once
// What a player perceives of the running game that one drawn frame may not show: the windows open
// over the world, the locked target, the player character's stance, posture and seat, the running
// processes (spells, walks, effects' own), the particle effects and the lights, the music and the
// looping sounds. Each aspect is a list of lines; two captures of one moment are compared aspect by
// aspect.

#include <map>
#include <string>
#include <vector>

class PerceivedState {
public:
    // The running game's state now.
    static PerceivedState capture();

    // Where the later capture differs, one line an aspect ("windows: ContainerGump ... closed"),
    // leaving out what RoundTripExceptions names; empty when nothing differs.
    std::vector<std::string> differences(const PerceivedState& later) const;

    std::map<std::string, std::vector<std::string>> aspects;
};
