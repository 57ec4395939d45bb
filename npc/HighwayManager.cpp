#include "npc/HighwayManager.h"

HighwayManager* highwayManager = nullptr;

HighwayManager::HighwayManager()
{
    highwayManager = this;
}

HighwayManager::~HighwayManager()
{
    if (highwayManager == this)
        highwayManager = nullptr;
}

void HighwayManager::update()
{
}

void HighwayManager::onStraightWalkEnded(int, bool) {}
