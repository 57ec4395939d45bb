/*
 * Steers one bone by three angles that move toward a goal at limited rates. While a target is set,
 * the goal is the turn from the rest direction to the target, clamped to the limits; after a
 * release it is the animated orientation itself. step is called after the animation has posed the
 * node and writes the current angles over that pose, while hold writes them without moving them.
 * save and load carry the whole state, current angles included, so a turn resumes where it stood.
 */
#include "motion/animation/JointLimit.h"

#include "motion/animation/AnimatedModel.h"
#include "core/SaveFields.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

using namespace savefields;

namespace jointlimit {

constexpr float recordVersion = 1.0f;
constexpr float pi = std::numbers::pi_v<float>;

float wrapAngle(float angle)
{
    // Brings an angle into -pi to pi by whole turns: 3.5 becomes about -2.783.
    while (angle > pi)
        angle -= 2.0f * pi;
    while (angle < -pi)
        angle += 2.0f * pi;
    return angle;
}

} // namespace jointlimit

JointLimit::JointLimit() : rates{jointlimit::pi, jointlimit::pi, jointlimit::pi}, reach(jointlimit::pi) {}

void JointLimit::setFirstLimits(float low, float high)
{
    minimum[0] = low;
    maximum[0] = high;
}

void JointLimit::setSecondLimits(float low, float high)
{
    minimum[1] = low;
    maximum[1] = high;
}

void JointLimit::setThirdLimits(float low, float high)
{
    minimum[2] = low;
    maximum[2] = high;
}

void JointLimit::setAxisEnables(std::uint8_t first, std::uint8_t second, std::uint8_t third)
{
    enables[0] = first;
    enables[1] = second;
    enables[2] = third;
}

void JointLimit::setTargetPoint(const Vector3& point)
{
    target = point;
    // A joint on its way back to the animation follows the new point from its current angles.
    released = 0;
}

void JointLimit::setRestOrientation(const Quaternion& orientation)
{
    orientation.getMatrix(restFrame);
}

// Undoes q = qZ(third) x qX(first) x qY(second), so that the angles turn into the same orientation
// again.
void JointLimit::anglesOf(const Quaternion& orientation, float angles[3])
{
    Quaternion q = orientation;
    q.normalize();
    const Matrix34 r = q.toMatrix();
    // Rounding can push the element slightly past 1, where asin would give NaN.
    const float s = std::clamp(r.m[2][1], -1.0f, 1.0f);
    angles[0] = std::asin(s);
    // Near a first angle of 90 degrees (from about 89.74) the second and third turn about the same
    // axis and cannot be told apart, so the second is set to 0 and the third takes the whole turn.
    if (std::fabs(s) < 0.99999f) {
        angles[1] = std::atan2(-r.m[2][0], r.m[2][2]);
        angles[2] = std::atan2(-r.m[0][1], r.m[1][1]);
    } else {
        angles[1] = 0.0f;
        angles[2] = std::atan2(r.m[1][0], r.m[0][0]);
    }
}

bool JointLimit::step(AnimatedModel& model, int node, std::int32_t dt)
{
    float goal[3] = {};
    if (released) {
        // Reads the animation's pose, so it must come before this step's own setOrientation.
        anglesOf(model.orientation(node), goal);
    } else {
        // With the node's own rotation taken out, worldToNode gives the target in the frame the
        // angles are measured in; otherwise last frame's turn would be counted again.
        model.setOrientation(node, Quaternion::identity);
        model.updateNodeTransform(node);
        Vector3 toTarget = model.worldToNode(node) * target;
        toTarget.normalize();
        Vector3 facing = restFrame * Vector3::unitY;
        facing.normalize();
        const float angle = std::acos(std::clamp(facing.dot(toTarget), -1.0f, 1.0f));
        // A target beyond the reach leaves the goal at zero angles, so the joint turns back to
        // neutral at its normal rates instead of stopping.
        if (angle <= reach) {
            Vector3 axis = facing.cross(toTarget);
            axis.normalize();
            // No axis exists when the target lies straight ahead or straight behind; the goal then
            // stays at zero before the limits.
            if (axis.lengthSquared() > 0.0f)
                anglesOf(Quaternion::fromAxisAngle(axis, angle), goal);
            for (int n = 0; n < 3; ++n) {
                goal[n] = jointlimit::wrapAngle(goal[n]);
                // std::clamp needs its low bound not above its high one; if maximum is below
                // minimum, the angle is held at minimum.
                if (enables[n])
                    goal[n] = std::clamp(goal[n], minimum[n], std::max(minimum[n], maximum[n]));
            }
        }
    }
    bool arrived = true;
    for (int n = 0; n < 3; ++n) {
        // Milliseconds to seconds: at the default rate of pi per second, a 33 ms frame allows
        // about 0.104 radians.
        const float most = rates[n] * static_cast<float>(dt) * 0.001f;
        const float gap = goal[n] - current[n];
        if (std::fabs(gap) <= most)
            current[n] = goal[n];
        else
            current[n] += gap > 0.0f ? most : -most;
        // The exact comparison works because an angle within reach of its goal is assigned the
        // goal, not stepped to it.
        arrived = arrived && current[n] == goal[n];
    }
    model.setOrientation(node, Quaternion::fromEuler(current[0], current[1], current[2]));
    model.updateNodeTransform(node);
    return released && arrived;
}

void JointLimit::hold(AnimatedModel& model, int node) const
{
    model.setOrientation(node, Quaternion::fromEuler(current[0], current[1], current[2]));
    model.updateNodeTransform(node);
}

bool JointLimit::save(std::FILE* file) const
{
    // Field order and widths are the record format and must match load: 4 version, 4 bone, 3
    // enables, 24 limits, 12 rates, 4 reach, 12 target, 12 angles, 48 matrix and 1 released make
    // recordSize, 124 bytes.
    bool ok = writeFloat(file, jointlimit::recordVersion) && writeInt(file, bone);
    for (std::uint8_t enable : enables)
        ok = ok && writeByte(file, enable);
    for (int n = 0; n < 3; ++n)
        ok = ok && writeFloat(file, minimum[n]) && writeFloat(file, maximum[n]);
    for (float rate : rates)
        ok = ok && writeFloat(file, rate);
    ok = ok && writeFloat(file, reach) && writeVector(file, target);
    for (float angle : current)
        ok = ok && writeFloat(file, angle);
    for (const auto& row : restFrame.m)
        for (float value : row)
            ok = ok && writeFloat(file, value);
    return ok && writeByte(file, released);
}

bool JointLimit::load(std::FILE* file)
{
    float version = 0.0f;
    if (!readFloat(file, version) || version != jointlimit::recordVersion)
        return false;
    // Read into a temporary, so a short record leaves this joint as it was.
    JointLimit in;
    bool ok = readInt(file, in.bone);
    for (std::uint8_t& enable : in.enables)
        ok = ok && readByte(file, enable);
    for (int n = 0; n < 3; ++n)
        ok = ok && readFloat(file, in.minimum[n]) && readFloat(file, in.maximum[n]);
    for (float& rate : in.rates)
        ok = ok && readFloat(file, rate);
    ok = ok && readFloat(file, in.reach) && readVector(file, in.target);
    for (float& angle : in.current)
        ok = ok && readFloat(file, angle);
    for (auto& row : in.restFrame.m)
        for (float& value : row)
            ok = ok && readFloat(file, value);
    ok = ok && readByte(file, in.released);
    if (!ok)
        return false;
    // Copied field by field, so that this joint's DList base, and with it its place in a list, is
    // not touched.
    bone = in.bone;
    std::copy(std::begin(in.enables), std::end(in.enables), enables);
    std::copy(std::begin(in.minimum), std::end(in.minimum), minimum);
    std::copy(std::begin(in.maximum), std::end(in.maximum), maximum);
    std::copy(std::begin(in.rates), std::end(in.rates), rates);
    reach = in.reach;
    target = in.target;
    std::copy(std::begin(in.current), std::end(in.current), current);
    restFrame = in.restFrame;
    released = in.released;
    return true;
}
