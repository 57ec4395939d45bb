#pragma once
// A world map host that answers "nothing there": no map, no avatar, no pointer. Tests' hosts derive
// from it and override what their test watches.

#include "ui/WorldMapHost.h"

class NullWorldMapHost : public WorldMapHost {
public:
    int currentMap() const override { return -1; }
    int mapHeightTiles() const override { return 0; }
    bool avatarPosition(int& /*x*/, int& /*y*/) const override { return false; }
    std::uint32_t lastFrameMs() const override { return 0; }
    void stopAvatar() override {}
    void setSoundsPaused(bool) override {}
    void updateSound() override {}
    MousePointer* pointer() override { return nullptr; }
    bool canWriteData() const override { return false; }
    void teleport(int /*map*/, int /*x*/, int /*y*/) override {}
};
