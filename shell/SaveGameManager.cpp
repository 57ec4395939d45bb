#include "shell/SaveGameManager.h"

std::FILE* SaveGameManager::stream = nullptr;
bool SaveGameManager::streamError = false;
bool SaveGameManager::loading = false;

int SaveGameManager::readHeader(int /*slot*/, SaveGameHeader& header)
{
    header = SaveGameHeader{};
    return 0;
}

SaveStreamScope::SaveStreamScope(std::FILE* file)
    : previousStream_(SaveGameManager::stream), previousError_(SaveGameManager::streamError)
{
    SaveGameManager::stream = file;
    SaveGameManager::streamError = false;
}

SaveStreamScope::~SaveStreamScope()
{
    SaveGameManager::stream = previousStream_;
    SaveGameManager::streamError = previousError_;
}
