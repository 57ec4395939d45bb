#pragma once
// The bitmap manager hands out stored bitmaps and the in-memory texture ids 8000 to 9023.
// For now it holds only the in-memory texture-id table that start-up resets.

#include <array>
#include <cstdint>

class BitmapManager {
public:
    static constexpr int firstMemoryTextureId = 8000;
    static constexpr int memoryTextureIdCount = 1024;

    BitmapManager();
    ~BitmapManager();

    // Frees every in-memory texture id.
    void resetTextureIds();

    bool isTextureIdInUse(int id) const;

private:
    std::array<std::uint8_t, memoryTextureIdCount> idInUse_{};
};

// The bitmap manager of the chosen texture set; null until the game set-up creates the managers.
extern BitmapManager* currentBitmapManager;
