#pragma once
// What the camera-effect processes need of the running game: its world view, the avatar, whether
// the avatar is poisoned, the view's screen overlays and the tick count. The game fills them in;
// tests put their own.

#include <cstdint>

#include "world/ItemHandle.h"

class ScreenOverlay;
class WorldView;

struct CameraEffectHooks {
    // The game object's world view (null without one); the fast area's, after a load.
    WorldView* (*gameView)() = nullptr;
    // A handle to the avatar, empty without one.
    ItemHandle (*avatar)() = nullptr;
    // The avatar has a combatant whose poison amount is 1 or more.
    bool (*poisoned)() = nullptr;
    // Overlay index of the view, null when the view has none.
    ScreenOverlay* (*overlay)(WorldView& view, int index) = nullptr;
    // Milliseconds of the system tick count.
    std::uint32_t (*now)() = nullptr;

    static CameraEffectHooks& get();
    WorldView* view() const { return gameView ? gameView() : nullptr; }
    ItemHandle avatarHandle() const { return avatar ? avatar() : ItemHandle(); }
    std::uint32_t tick() const;
};
