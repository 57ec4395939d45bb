#pragma once
// The world map's view of the running game: the current map, the avatar, the game tick's frame
// time, the sound manager, the game's pointer and map changes.

#include "ui/WorldMapHost.h"

class GameWorldMapHost : public WorldMapHost {
public:
    // The one instance, installed by the game set-up.
    static GameWorldMapHost& instance();

    int currentMap() const override;
    int mapHeightTiles() const override;
    bool avatarPosition(int& x, int& y) const override;
    std::uint32_t lastFrameMs() const override;
    void stopAvatar() override;
    void setSoundsPaused(bool paused) override;
    void updateSound() override;
    MousePointer* pointer() override;
    bool canWriteData() const override;
    void teleport(int map, int x, int y) override;
};
