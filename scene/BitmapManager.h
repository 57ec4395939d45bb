#pragma once
// The bitmap manager hands out stored bitmaps and the in-memory texture ids 8000 to 9023.
// For now it opens neither of its archives: it keeps their paths and the in-memory textures,
// each an id with the word it was handed out with and the bitmap bytes stored under it.

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

class FlexFile;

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

    // Frees every in-memory texture id and drops the bitmaps stored under them.
    void resetTextureIds();

    bool isTextureIdInUse(int id) const;

    // A copy of the whole stored bitmap of an id: the bytes registered under an in-memory id, or
    // the bitmap archive's entry (a missing or empty entry reads entry 0); empty when there is none.
    std::vector<std::uint8_t> readBitmap(int id);

    // A free in-memory texture id, now in use, and in word the value that goes with it until it is
    // released (a new one at every allocation). -1 when every id is in use, logged as
    // "Out of in memory texture ids!".
    int allocTextureId(std::uint32_t& word);
    // Frees the id for reuse and drops the bitmap stored under it; nothing when the id is not in
    // use with that word.
    void releaseTextureId(int id, std::uint32_t word);
    // Stores the bitmap bytes under the id (the manager owns them from now on), replacing any stored
    // before; nothing when the id is not in use with that word.
    void setMemoryBitmap(int id, std::uint32_t word, std::vector<std::uint8_t> bytes);
    // The bytes stored under the id; null when the id is not in use or has none.
    const std::vector<std::uint8_t>* getMemoryBitmap(int id) const;

private:
    struct MemoryTexture {
        bool inUse = false;
        std::uint32_t word = 0;
        std::vector<std::uint8_t> bitmap;
    };
    // The id's slot while it is in use with that word, else null.
    MemoryTexture* slotInUse(int id, std::uint32_t word);

    std::unique_ptr<FlexFile> archive_;   // opened read-only on first read
    bool archiveTried_ = false;
    std::string bitmapPath_;
    std::string infoPath_;
    std::array<MemoryTexture, memoryTextureIdCount> textures_{};
    std::uint32_t nextWord_ = 1;
};

// The bitmap manager of the chosen texture set; null until the game set-up creates the managers.
extern BitmapManager* currentBitmapManager;
