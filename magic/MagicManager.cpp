#include "magic/MagicManager.h"

MagicManager* magicManager = nullptr;

MagicManager::MagicManager()
{
    magicManager = this;
}

MagicManager::~MagicManager()
{
    if (magicManager == this)
        magicManager = nullptr;
}

void MagicManager::beforeMapChange()
{
}

void MagicManager::afterMapChange()
{
}
