#pragma once
// The base of the beasts that share more than beast::'s clock, clips and corpse fade (see
// BeastSupport.h), adding no saved fields: clips started through an AnimRequest the tests can
// catch, walks to points off the controller's heading, and flights straight ahead.

#include "creatures/BeastSupport.h"
#include "npc/Combatant.h"

#include <cstdint>

struct AnimRequest;

class BeastCombatant : public Combatant {
public:
    static constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;
    static constexpr int ContactCallback = beast::ContactCallback;
    static constexpr int EndCallback = beast::EndCallback;

    explicit BeastCombatant(int npc) : Combatant(npc) {}

    // beast::now(): the system tick count unless a test installs beast::tickSource.
    static std::uint32_t now() { return beast::now(); }

    // A request for the clip from the start frame (30 a second) at the speed with both blends (ms),
    // with the contact (13) and end (15) callbacks when asked.
    static AnimRequest clipRequest(int animation, int startMs, float speed, int blendMs, bool contact, bool end);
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
    // beast::fadeCorpse of this combatant.
    void fadeCorpse() { beast::fadeCorpse(*this); }
    // The move clip of a flight straight ahead (run or walk) with the voice "Frighten".
    void bolt(int animation, int run);
};
