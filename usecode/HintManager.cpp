#include "usecode/HintManager.h"

HintManager* hintManager = nullptr;

HintManager::HintManager()
{
    hintManager = this;
}

HintManager::~HintManager()
{
    if (hintManager == this)
        hintManager = nullptr;
}

void HintManager::clear()
{
}

void HintManager::update()
{
}
