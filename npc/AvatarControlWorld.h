#pragma once
// What the avatar control asks of the game around it: the camera's look angles and aim point, the
// pointer mode, the drag, the world pointer, the live modifier keys, two settings and the key
// map; for seats and beds the model's hard points, the avatar's walks and turns, triggers, game
// speed and the world clock. The game installs its answers before its avatar control first asks.

#include <cstdint>

#include "core/Vector3.h"

class Item;

class AvatarControlWorld {
public:
    using CommandHandler = int (*)(const void* event);

    virtual ~AvatarControlWorld() = default;

    // The camera controller's look angles (radians).
    virtual float cameraYaw() = 0;
    virtual void setCameraYaw(float yaw) = 0;
    virtual void setCameraPitch(float pitch) = 0;
    // Where the camera aims (the point the player looks at).
    virtual Vector3 aimPoint() = 0;
    // The view state's pointer mode: 0 mouse-look, 1 free cursor.
    virtual int pointerMode() = 0;
    // An item is being dragged.
    virtual bool dragging() = 0;
    // The world pointer is drawn while the switch is on.
    virtual void setWorldPointer(bool on) = 0;
    // The modifier keys held now, in key-event modifier bits (Shift 0x4, Ctrl 0x8, Alt 0x40 and the
    // sided bits 0x80 to 0x1000).
    virtual std::uint32_t heldModifiers() = 0;
    // The settings DefaultToWalking and SpeedFactor.
    virtual int defaultToWalking() = 0;
    virtual int speedFactor() = 0;
    // Registers a command of the key map (no default key).
    virtual void registerCommand(const char* name, CommandHandler handler, int category) = 0;
    // How many keys bound to the command (of exactly that name) have their toggle state on.
    virtual int toggledKeys(const char* name) = 0;
    // A key bound to the command (of exactly that name) is down now, with the Shift, Ctrl and Alt
    // its binding names held.
    virtual bool commandKeyDown(const char* name) = 0;
    // The right mouse button, the one that moves the avatar, is down now.
    virtual bool moveButtonDown() = 0;
    // The game object hears of the object the player now controls.
    virtual void controlledObjectChanged(Item* object) = 0;

    // Seats and beds. Hard point 133 of the item's model brought up to date (world position and
    // its own turn about z); false when the model has none.
    virtual bool seatPoint(Item* item, Vector3& point, float& turn) = 0;
    // Walks the avatar to the goal with the seat walk's done callback; false when no walk starts.
    virtual bool walkAvatarTo(const Vector3& goal) = 0;
    // Ends the avatar's walk without its done callback.
    virtual void cancelAvatarWalk() = 0;
    // Turns the avatar to the heading (radians) by a turning process.
    virtual void turnAvatarTo(float heading) = 0;
    // Triggers the item with the value.
    virtual void triggerItem(Item* item, int value) = 0;
    // The game speed factor; the frame time restarted at ms.
    virtual void setGameSpeed(int factor) = 0;
    virtual void restartFrameTime(std::uint32_t ms) = 0;
    // The world clock's day and time of day; false without a clock.
    virtual bool worldTime(std::int32_t& day, std::uint32_t& time) = 0;
    virtual int currentMap() = 0;
    // The heads-up bar's health and mana gain signals.
    virtual void signalRestored() = 0;
    // The nearest bed (base type 546) within radius world units of the item, in the fast area; null
    // for none.
    virtual Item* nearestBed(Item* from, int radius) = 0;
};

// The installed answers. Asking before any are installed is a fault of the caller: the game
// installs its own as it makes the avatar control, tests install theirs.
AvatarControlWorld& avatarControlWorld();
// Installs the answers (not owned); null uninstalls them.
void setAvatarControlWorld(AvatarControlWorld* world);
