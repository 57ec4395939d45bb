#pragma once
// Turns one bone of an animated model toward a point in the world, within angle limits and at
// limited turn rates, on top of the animation. Once released it turns back to the animated
// orientation and its controller deletes it.

#include "core/DList.h"
#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cstdint>
#include <cstdio>

class AnimatedModel;

class JointLimit : public DList {
public:
    static constexpr int recordSize = 124;

    std::int32_t bone = -1;              // registry name number
    std::uint8_t enables[3] = {};        // limits apply only to enabled angles
    float minimum[3] = {};               // radians
    float maximum[3] = {};
    float rates[3];                      // radians per second
    float reach;                         // the widest angle off the rest direction still followed
    Vector3 target;                      // world units
    float current[3] = {};               // radians
    std::uint8_t released = 0;
    // Its rotation carries the bone's local +Y onto the direction the joint faces at rest.
    Matrix34 restFrame;

    JointLimit();

    void setBone(std::int32_t id) { bone = id; }
    void setFirstLimits(float low, float high);
    void setSecondLimits(float low, float high);
    void setThirdLimits(float low, float high);
    void setAxisEnables(std::uint8_t first, std::uint8_t second, std::uint8_t third);
    void setYawRate(float rate) { rates[0] = rate; }
    void setPitchRate(float rate) { rates[1] = rate; }
    void setRollRate(float rate) { rates[2] = rate; }
    void setReach(float angle) { reach = angle; }
    // Also takes back a release.
    void setTargetPoint(const Vector3& point);
    void release() { released = 1; }
    void setRestOrientation(const Quaternion& orientation);

    // One frame of dt ms on the model's node; true when a released joint has caught up with the
    // animation and is done.
    bool step(AnimatedModel& model, int node, std::int32_t dt);
    // The model's node at the joint's current angles, without moving them.
    void hold(AnimatedModel& model, int node) const;

    bool save(std::FILE* file) const;
    // False, reading nothing more, for a version other than 1.0; false for a short record.
    bool load(std::FILE* file);

    // The angles (first, second, third) of an orientation made by Quaternion::setEuler.
    static void anglesOf(const Quaternion& orientation, float angles[3]);
};
