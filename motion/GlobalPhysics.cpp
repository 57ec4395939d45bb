/*
 * Owns the collision world and publishes the newest instance globally; a destroyed instance clears
 * the pointer only if it still names it.
 */
#include "motion/GlobalPhysics.h"

#include "motion/CollisionWorld.h"

GlobalPhysics* globalPhysics = nullptr;
float itemPhysicsValue = 0.0f;

GlobalPhysics::GlobalPhysics(int mode) : mode_(mode), world_(std::make_unique<CollisionWorld>())
{
    globalPhysics = this;
}

GlobalPhysics::~GlobalPhysics()
{
    if (globalPhysics == this)
        globalPhysics = nullptr;
}

void GlobalPhysics::step(float /*seconds*/)
{
}
