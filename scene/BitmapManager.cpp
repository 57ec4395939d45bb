#include "scene/BitmapManager.h"

#include <algorithm>
#include <utility>

#include "core/CrashBox.h"
#include "core/FlexFile.h"
#include "platform/win/FileSystem.h"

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

std::vector<std::uint8_t> BitmapManager::readBitmap(int id)
{
    if (id >= firstMemoryTextureId) {
        const std::vector<std::uint8_t>* stored = getMemoryBitmap(id);
        return stored ? *stored : std::vector<std::uint8_t>{};
    }
    if (!archiveTried_) {
        archiveTried_ = true;
        if (win::fileExists(bitmapPath_.c_str())) {
            auto archive = std::make_unique<FlexFile>(bitmapPath_.c_str(), win::GENERIC_READ, 0, 1);
            if (archive->isOpen())
                archive_ = std::move(archive);
        }
    }
    if (!archive_ || id < 0)
        return {};
    if (archive_->entrySize(id) <= 0)
        id = 0;
    const std::int32_t size = archive_->entrySize(id);
    if (size <= 0)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    bytes.resize(static_cast<std::size_t>(std::max(archive_->readEntry(id, bytes.data(), size, 0), 0)));
    return bytes;
}

void BitmapManager::resetTextureIds()
{
    for (MemoryTexture& texture : textures_)
        texture = MemoryTexture{};
}

bool BitmapManager::isTextureIdInUse(int id) const
{
    const int index = id - firstMemoryTextureId;
    return index >= 0 && index < memoryTextureIdCount && textures_[static_cast<std::size_t>(index)].inUse;
}

int BitmapManager::allocTextureId(std::uint32_t& word)
{
    for (std::size_t i = 0; i < textures_.size(); ++i) {
        MemoryTexture& texture = textures_[i];
        if (texture.inUse)
            continue;
        texture.inUse = true;
        texture.word = nextWord_++;
        texture.bitmap.clear();
        word = texture.word;
        return firstMemoryTextureId + static_cast<int>(i);
    }
    logMessage("Out of in memory texture ids!");
    return -1;
}

BitmapManager::MemoryTexture* BitmapManager::slotInUse(int id, std::uint32_t word)
{
    if (!isTextureIdInUse(id))
        return nullptr;
    MemoryTexture& texture = textures_[static_cast<std::size_t>(id - firstMemoryTextureId)];
    return texture.word == word ? &texture : nullptr;
}

void BitmapManager::releaseTextureId(int id, std::uint32_t word)
{
    if (MemoryTexture* texture = slotInUse(id, word))
        *texture = MemoryTexture{};
}

void BitmapManager::setMemoryBitmap(int id, std::uint32_t word, std::vector<std::uint8_t> bytes)
{
    if (MemoryTexture* texture = slotInUse(id, word))
        texture->bitmap = std::move(bytes);
}

const std::vector<std::uint8_t>* BitmapManager::getMemoryBitmap(int id) const
{
    if (!isTextureIdInUse(id))
        return nullptr;
    const MemoryTexture& texture = textures_[static_cast<std::size_t>(id - firstMemoryTextureId)];
    return texture.bitmap.empty() ? nullptr : &texture.bitmap;
}
