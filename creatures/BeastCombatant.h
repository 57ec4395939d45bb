#pragma once
// What the beasts on the plain combatant base share, adding no saved fields: their clock (the
// system tick count, replaceable for tests), clips started through an AnimRequest on the shown
// body, walks to points off the controller's heading, and the fading corpse.

#include "npc/Combatant.h"

#include <cstdint>

struct AnimRequest;

class BeastCombatant : public Combatant {
public:
    static constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;
    static constexpr int ContactCallback = 13;
    static constexpr int EndCallback = 15;

    explicit BeastCombatant(int npc) : Combatant(npc) {}

    // Milliseconds of the system tick count; replaceable for tests.
    static inline std::uint32_t (*tickCount)() = nullptr;
    static std::uint32_t now();

    // A request for the clip from the start frame (30 a second) at the speed with both blends (ms),
    // with the contact (13) and end (15) callbacks when asked.
    static AnimRequest clipRequest(int animation, int startFrame, float speed, int blendMs, bool contact, bool end);
    // Gives the request to the body's animation controller (a transition, or at once when
    // immediate) only while the body is shown in the fast area; false otherwise or when refused.
    virtual bool playClip(const AnimRequest& request, bool immediate = false);
    // The path walk to (x, y, 0) of the point; the walk's end comes back as a move done.
    virtual void walkToPoint(const Vector3& point);

protected:
    // The controller's scaled cylinder radius; 0 without a controller.
    float cylinderRadius() const;
    // The controller's position moved the distance along its yaw turned by turn (radians).
    Vector3 pointOffHeading(float turn, float distance) const;
    // The controller's yaw, 0 without one.
    float controllerYaw() const;
    // The body is no longer solid and fades out after corpseFadeTime, one level per
    // corpseFadeParam ms.
    void fadeCorpse();
    // The move clip of a flight straight ahead (run or walk) with the voice "Frighten".
    void bolt(int animation, int run);
};
