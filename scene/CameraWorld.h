#pragma once
// What the camera controller needs of the running game: frame times, the avatar's body and combat
// target, the current map's water and wrapping, sweeps and picks through the collision world, and
// the switches of the shell and interface it flips. The game object implements it; tests bind
// their own.

#include <cstdint>

#include "core/Vector3.h"

class Element;
class Item;
class WorldView;

class CameraWorld {
public:
    struct Body {
        Vector3 position;
        float height = 0.0f;
        float radius = 0.0f;
        bool solid = true;
        // The avatar's control object holds a steering link (a vehicle).
        bool steering = false;
    };
    struct Pick {
        Vector3 reached;
        Element* element = nullptr;
        std::int32_t a = 0;
        std::int32_t b = 0;
        // The name id and attachment instance number of the element's node that was hit.
        std::int32_t c = 0;
        std::int32_t d = 0;
    };

    virtual ~CameraWorld() = default;

    // Milliseconds of the last frame, real and of game time (0 while time is stopped).
    virtual void frameTimes(float& realMs, float& gameMs) const = 0;
    // The water surface with its waves at a point of the current map; false without a map.
    virtual bool waterLevel(const Vector3& at, float& level) const = 0;
    // The eye went under water (true) or came up: the weather is told, the sway effect started or
    // ended.
    virtual void underwaterChanged(bool under) = 0;
    // The avatar's physics body in the fast area; false without one.
    virtual bool avatarBody(Body& body) const = 0;
    // The camera is held at a fixed view and follows nobody: picks run from the eye.
    virtual bool fixedView() const = 0;
    // The avatar's combat target: both positions (bodies when in the fast area); false without one.
    virtual bool combatTarget(Vector3& avatar, Vector3& target) const = 0;
    // A point folded onto a wrapping map.
    virtual Vector3 wrap(const Vector3& point) const = 0;
    // The horizontal difference b - a folded through the map's wrap.
    virtual Vector3 wrapDelta(const Vector3& a, const Vector3& b) const = 0;
    // The current map's size in world units; false without a map.
    virtual bool mapExtent(float& width, float& height) const = 0;
    // The point a sphere of radius swept from from toward to reaches.
    virtual Vector3 sweepSphere(const Vector3& from, const Vector3& to, float radius, std::uint32_t mask) const = 0;
    // A pick probe from from toward to: the reached point and what it hit.
    virtual void pick(const Vector3& from, const Vector3& to, float radius, std::uint32_t mask, Pick& result) const = 0;
    // The item an element shows, usable (the type handles use) and movable (weight byte not 255).
    virtual bool isUsable(const Item* item) const = 0;
    virtual bool isMovable(const Item* item) const = 0;
    // The fast area is refreshed around the view at once, whether or not the view moved: after a
    // change of the far clip distance it holds the cells within the new distance and no others.
    virtual void updateFastArea() = 0;
    // The item the camera follows for the player (the target a pick chose) is dropped.
    virtual void releaseFollowedItem() = 0;
    // The enclosed spaces the view sees.
    virtual void updateSpacesForViewer(WorldView& view) = 0;
    // While the avatar drives a vehicle, its boarded clipping and camera distances go on the view.
    virtual void applyVehicleView(WorldView& view) = 0;
    // The mouse position in the client area; false without one.
    virtual bool mousePosition(int& x, int& y) const = 0;
    // The pointer's cursor mode is cleared.
    virtual void clearCursorMode() = 0;
    // Raises (true) or lowers the save lock.
    virtual void lockSaving(bool lock) = 0;
    // The top gump's input mode word.
    virtual void setTopGumpInputMode(std::int32_t mode) = 0;
    // The current map's two wave offsets advance by these amounts.
    virtual void advanceWaves(float dx, float dy) = 0;

    // Item settling: whether the element's item may be settled (not freed, solid, not flagged 0x1,
    // movable), and the try one unit lower (true: it fits there and stays, its motion stopped).
    virtual bool canSettle(const Element& element) const = 0;
    virtual bool settleLower(Element& element) = 0;
    // A place and time items settle after: the point and its reading of now()'s clock.
    struct SettleMark {
        Vector3 point;
        std::uint32_t tick = 0;
        bool operator==(const SettleMark& other) const { return tick == other.tick && point == other.point; }
    };
    // The last drop into the world and the last disturbance (a container broke apart); each stays
    // zero until the first is made.
    virtual void settleMarks(SettleMark& drop, SettleMark& disturbance) const = 0;
    // The game is in play (not starting, changing maps or shutting down).
    virtual bool playing() const = 0;
    // Milliseconds of the system tick count.
    virtual std::uint32_t now() const = 0;
};
