#include "shell/KeymapManager.h"

KeymapManager* keymapManager = nullptr;

KeymapManager::KeymapManager()
{
    keymapManager = this;
}

KeymapManager::~KeymapManager()
{
    if (keymapManager == this)
        keymapManager = nullptr;
}
