#include "scene/BitmapManager.h"

#include <utility>

BitmapManager* currentBitmapManager = nullptr;

BitmapManager::BitmapManager(std::string bitmapPath, std::string infoPath)
    : bitmapPath_(std::move(bitmapPath)), infoPath_(std::move(infoPath))
{
}

BitmapManager::~BitmapManager()
{
    if (currentBitmapManager == this)
        currentBitmapManager = nullptr;
}

void BitmapManager::resetTextureIds()
{
    idInUse_.fill(0);
}

bool BitmapManager::isTextureIdInUse(int id) const
{
    const int index = id - firstMemoryTextureId;
    return index >= 0 && index < memoryTextureIdCount && idInUse_[static_cast<std::size_t>(index)] != 0;
}
