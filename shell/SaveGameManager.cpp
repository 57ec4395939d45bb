#include "shell/SaveGameManager.h"

int SaveGameManager::readHeader(int /*slot*/, SaveGameHeader& header)
{
    header = SaveGameHeader{};
    return 0;
}
