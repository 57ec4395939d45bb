#pragma once
// A movement controller's world for tests: a terrain of boxes (a floor height over rectangles,
// the highest wins, 0 elsewhere), a sloped strip, a water surface over a pool, an NPC spot, an
// injected tick count, and a body that records where its model went.

#include "motion/movement/QOMovementCon.h"
#include "tests/support/NullMovementBody.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace movetest {

inline std::uint32_t tickNow = 1000;
inline std::uint32_t injectedTick() { return tickNow; }

struct Block {
    float x0, y0, x1, y1, height;
    float slope = 0.0f;       // rise per unit along +y from y0 (height at y0); the floor reports its magnitude
    bool npc = false;
};

class TerrainBody : public NullMovementBody {
public:
    bool inFastArea() const override { return present; }
    bool hasCellAt(float x, float) const override { return x < unloadedFromX; }
    bool isSolid() const override { return solid; }
    Vector3 position() const override { return start; }
    float heading() const override { return startHeading; }
    void cylinder(float& r, float& h) const override
    {
        r = radius;
        h = height;
    }
    void setCollisionPosition(const Vector3& point, bool, bool) override { collisionAt = point; }
    float findFloor(const Vector3& p, float& slope, Vector3& normal, std::uint32_t& flags) override
    {
        float best = 0.0f;
        slope = 0.0f;
        normal = Vector3(0, 0, 1);
        flags = 0;
        bool npc = false;
        for (const Block& b : blocks) {
            if (p.x < b.x0 || p.x >= b.x1 || p.y < b.y0 || p.y >= b.y1)
                continue;
            float h = b.height + b.slope * (p.y - b.y0);
            if (h >= best) {
                best = h;
                slope = std::fabs(b.slope);   // steepness, as a collision floor reports it
                Vector3 n(0.0f, -b.slope, 1.0f);
                n.normalize();
                normal = n;
                npc = b.npc;
            }
        }
        if (npc)
            flags = FloorIsNpc;
        return best;
    }
    float waterHeight(float x, float y) const override
    {
        return x >= pool[0] && x < pool[2] && y >= pool[1] && y < pool[3] ? water : -100000.0f;
    }
    // The model, and with it the body's place, goes where it is put (a point that is no place
    // leaves it); the orientation given is the heading answered; the cylinder written is the one
    // answered, as the game's body keeps them.
    void moveModel(const Vector3& p) override
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return;
        model = p;
        start = p;
    }
    void setOrientation(const Quaternion& q) override { startHeading = 2.0f * std::atan2(q.z, q.w); }
    void setCollisionCylinder(float r, float h) override
    {
        radius = r;
        height = h;
    }
    std::int32_t baseType() const override { return type; }
    bool homePosition(Vector3& out) const override
    {
        out = home;
        return hasHome;
    }

    bool present = true;
    bool solid = true;
    Vector3 start;
    float startHeading = 3.14159265f;   // the controller's yaw becomes 0, facing +y
    float radius = 20.0f;
    float height = 100.0f;
    std::vector<Block> blocks;
    float pool[4] = {0, 0, 0, 0};
    float water = -100000.0f;
    float unloadedFromX = 1e30f;   // the cells from this x on are not loaded
    std::int32_t type = 0;
    bool hasHome = false;
    Vector3 home;
    Vector3 collisionAt;
    Vector3 model;
};

// Runs the controller frames of ms each until it has no command and no step left (or frames run out).
inline void runFrames(QOMovementCon& con, int frames, std::uint32_t ms = 20)
{
    for (int n = 0; n < frames; ++n) {
        tickNow += ms;
        con.run();
    }
}

} // namespace movetest
