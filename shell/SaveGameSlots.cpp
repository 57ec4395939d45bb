// SaveGameManager: save games in numbered slots.
#include "shell/SaveGameManager.h"

int SaveGameManager::readHeader(int /*slot*/, SaveGameHeader& result)
{
    result = SaveGameHeader{};
    return 0;
}

void SaveGameManager::save(int, const char*, const char*) {}
void SaveGameManager::load(int) {}
