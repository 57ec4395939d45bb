#pragma once
// What the avatar control asks of the game around it: the camera's look angles and aim point, the
// pointer mode, the drag, the world pointer, the live modifier keys, two settings and the key
// map. The game installs its answers; without them each question answers as a game without that
// part would (nothing held, nothing dragged, walking by default).

#include <cstdint>

#include "core/Vector3.h"

class Item;

class AvatarControlWorld {
public:
    using CommandHandler = int (*)(const void* event);

    virtual ~AvatarControlWorld() = default;

    // The camera controller's look angles (radians).
    virtual float cameraYaw() { return 0.0f; }
    virtual void setCameraYaw(float /*yaw*/) {}
    virtual void setCameraPitch(float /*pitch*/) {}
    // Where the camera aims (the point the player looks at).
    virtual Vector3 aimPoint() { return Vector3(); }
    // The view state's pointer mode: 0 mouse-look, 1 free cursor.
    virtual int pointerMode() { return 0; }
    // An item is being dragged.
    virtual bool dragging() { return false; }
    // The world pointer is drawn while the switch is on.
    virtual void setWorldPointer(bool /*on*/) {}
    // The modifier keys held now, in key-event modifier bits (Shift 0x4, Ctrl 0x8, Alt 0x40 and the
    // sided bits 0x80 to 0x1000).
    virtual std::uint32_t heldModifiers() { return 0; }
    // The settings DefaultToWalking and SpeedFactor.
    virtual int defaultToWalking() { return 1; }
    virtual int speedFactor() { return 1; }
    // Registers a command of the key map (no default key).
    virtual void registerCommand(const char* /*name*/, CommandHandler /*handler*/, int /*category*/) {}
    // How many keys bound to the command (of exactly that name) have their toggle state on.
    virtual int toggledKeys(const char* /*name*/) { return 0; }
    // The game object hears of the object the player now controls.
    virtual void controlledObjectChanged(Item* /*object*/) {}
};

// The installed answers; a default instance while the game has installed none.
AvatarControlWorld& avatarControlWorld();
// Installs the game's answers (not owned); null restores the defaults.
void setAvatarControlWorld(AvatarControlWorld* world);
