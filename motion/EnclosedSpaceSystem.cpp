/*
 * Publishes the newest system globally; a destroyed one clears the pointer only if it still names
 * it.
 */
#include "motion/EnclosedSpaceSystem.h"

EnclosedSpaceSystem* enclosedSpaceSystem = nullptr;

EnclosedSpaceSystem::EnclosedSpaceSystem()
{
    enclosedSpaceSystem = this;
}

EnclosedSpaceSystem::~EnclosedSpaceSystem()
{
    if (enclosedSpaceSystem == this)
        enclosedSpaceSystem = nullptr;
}
