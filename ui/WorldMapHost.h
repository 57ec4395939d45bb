#pragma once
// What the world map asks of the game around it: the current map and the avatar on it, the frame
// time, the sounds, the game's pointer and the map change of its teleport. The game installs its
// own at set-up; tests install theirs.

#include <cstdint>

class MousePointer;

class WorldMapHost {
public:
    virtual ~WorldMapHost() = default;
    // The current map's number, -1 for none.
    virtual int currentMap() const = 0;
    // The current map's height in tiles (128 world units each).
    virtual int mapHeightTiles() const = 0;
    // The avatar's world position on the current map; false without an avatar.
    virtual bool avatarPosition(int& x, int& y) const = 0;
    // The last frame's milliseconds (it keeps its value while the world is frozen).
    virtual std::uint32_t lastFrameMs() const = 0;
    virtual void stopAvatar() = 0;
    virtual void setSoundsPaused(bool paused) = 0;
    // One update of the sound system (the frozen main loop does not run it).
    virtual void updateSound() = 0;
    // The game's pointer, or null.
    virtual MousePointer* pointer() = 0;
    // Whether the game set-up allows writing data (never in the game).
    virtual bool canWriteData() const = 0;
    // Moves the game to the map at (x, y), standing on its terrain, with an identity orientation.
    virtual void teleport(int map, int x, int y) = 0;

    // The installed host; asking while none is stops the program.
    static WorldMapHost& current();
    // Installs host (borrowed; null for none) and answers the one it replaced.
    static WorldMapHost* install(WorldMapHost* host);
};
