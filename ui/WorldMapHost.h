#pragma once
// What the world map asks of the game around it: the current map and the avatar on it, the frame
// time, the sounds, the game's pointer and the map change of its teleport. The game installs its
// own; tests install theirs. The defaults answer "nothing there".

#include <cstdint>

class MousePointer;

class WorldMapHost {
public:
    virtual ~WorldMapHost() = default;
    // The current map's number, -1 for none.
    virtual int currentMap() const { return -1; }
    // The current map's height in tiles (128 world units each).
    virtual int mapHeightTiles() const { return 0; }
    // The avatar's world position on the current map; false without an avatar.
    virtual bool avatarPosition(int& /*x*/, int& /*y*/) const { return false; }
    // The last frame's milliseconds (it keeps its value while the world is frozen).
    virtual std::uint32_t lastFrameMs() const { return 0; }
    virtual void stopAvatar() {}
    virtual void setSoundsPaused(bool) {}
    // One update of the sound system (the frozen main loop does not run it).
    virtual void updateSound() {}
    // The game's pointer, or null.
    virtual MousePointer* pointer() { return nullptr; }
    // Whether the game set-up allows writing data (never in the game).
    virtual bool canWriteData() const { return false; }
    // Moves the game to the map at (x, y), standing on its terrain, with an identity orientation.
    virtual void teleport(int /*map*/, int /*x*/, int /*y*/) {}

    // The installed host; a default one while none is.
    static WorldMapHost& current();
    // Installs host (borrowed; null restores the default) and answers the one it replaced.
    static WorldMapHost* install(WorldMapHost* host);
};
