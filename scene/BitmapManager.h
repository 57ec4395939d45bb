#pragma once
// The bitmap manager hands out stored bitmaps and the in-memory texture ids 8000 to 9023.
// For now it opens neither of its archives: it keeps their paths and the in-memory texture-id
// table that start-up resets.

#include <array>
#include <cstdint>
#include <string>

class BitmapManager {
public:
    static constexpr int firstMemoryTextureId = 8000;
    static constexpr int memoryTextureIdCount = 1024;

    // bitmapPath: the bitmap archive; infoPath: its info archive.
    BitmapManager(std::string bitmapPath, std::string infoPath);
    ~BitmapManager();
    BitmapManager(const BitmapManager&) = delete;
    BitmapManager& operator=(const BitmapManager&) = delete;

    const std::string& bitmapPath() const { return bitmapPath_; }
    const std::string& infoPath() const { return infoPath_; }

    // Frees every in-memory texture id.
    void resetTextureIds();

    bool isTextureIdInUse(int id) const;

private:
    std::string bitmapPath_;
    std::string infoPath_;
    std::array<std::uint8_t, memoryTextureIdCount> idInUse_{};
};

// The bitmap manager of the chosen texture set; null until the game set-up creates the managers.
extern BitmapManager* currentBitmapManager;
