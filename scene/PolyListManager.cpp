#include "scene/PolyListManager.h"

PolyListManager* polyListManager = nullptr;

PolyListManager::PolyListManager()
{
    polyListManager = this;
}

PolyListManager::~PolyListManager()
{
    shutdown();
    if (polyListManager == this)
        polyListManager = nullptr;
}

void PolyListManager::shutdown()
{
}
