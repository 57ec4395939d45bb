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

    // Seats and beds. Hard point 133 of the item's model brought up to date (world position and
    // its own turn about z); false when the model has none.
    virtual bool seatPoint(Item* /*item*/, Vector3& /*point*/, float& /*turn*/) { return false; }
    // Walks the avatar to the goal with the seat walk's done callback; false when no walk starts.
    virtual bool walkAvatarTo(const Vector3& /*goal*/) { return false; }
    // Ends the avatar's walk without its done callback.
    virtual void cancelAvatarWalk() {}
    // Turns the avatar to the heading (radians) by a turning process.
    virtual void turnAvatarTo(float /*heading*/) {}
    // Triggers the item with the value.
    virtual void triggerItem(Item* /*item*/, int /*value*/) {}
    // The game speed factor; the frame time restarted at ms.
    virtual void setGameSpeed(int /*factor*/) {}
    virtual void restartFrameTime(std::uint32_t /*ms*/) {}
    // The world clock's day and time of day; false without a clock.
    virtual bool worldTime(std::int32_t& /*day*/, std::uint32_t& /*time*/) { return false; }
    virtual int currentMap() { return -1; }
    // The heads-up bar's health and mana gain signals.
    virtual void signalRestored() {}
    // The nearest bed (base type 546) within 512 units of the item, in the fast area; null for none.
    virtual Item* nearestBed(Item* /*from*/) { return nullptr; }
};

// The installed answers; a default instance while the game has installed none.
AvatarControlWorld& avatarControlWorld();
// Installs the game's answers (not owned); null restores the defaults.
void setAvatarControlWorld(AvatarControlWorld* world);
