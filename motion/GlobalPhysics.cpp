#include "motion/GlobalPhysics.h"

GlobalPhysics* globalPhysics = nullptr;
float itemPhysicsValue = 0.0f;

GlobalPhysics::GlobalPhysics(int mode) : mode_(mode)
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
