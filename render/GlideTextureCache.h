#pragma once
// Texture memory of the card for the Glide back end. The memory of the TMUs is divided into
// blocks of fixed size classes (class k holds textures whose full-size level takes 2^k bytes,
// k = 4..17), laid out class after class in address order without straddling a 2 MB boundary.
// A bucket's bitmap frame is uploaded into a free block of its class or the least recently used
// one; between frames, blocks move to neighbouring classes of higher demand by splitting and
// merging. The source cache keeps frames that thrash in main memory.

#include <array>
#include <cstdint>

#include "platform/gfx/Glide.h"
#include "render/GlideSourceCache.h"

class MonoScreen;
struct MaterialBucket;
class TextureBitmapSource;

class GlideTextureCache {
public:
    static constexpr int FirstClass = 4;
    static constexpr int LastClass = 17;
    static constexpr int NodeCount = 2048;
    static constexpr std::uint32_t PageSize = 0x200000;
    static constexpr std::uint16_t NoBitmap = 0xFFFF;

    struct Block {
        Block* next = nullptr; // LRU or free list
        Block* previous = nullptr;
        Block* nextInMemory = nullptr;
        Block* previousInMemory = nullptr;
        std::uint16_t bitmapId = NoBitmap;
        std::int16_t frame = 0;
        std::int32_t lastUse = 0;
        gfx::glide::GrTexInfo info;
        std::int32_t tmu = 0;
        std::uint32_t address = 0;
        std::uint32_t size = 0;
    };

    struct SizeClass {
        Block* lruHead = nullptr; // least recently used
        Block* lruTail = nullptr;
        Block* first = nullptr;   // address order
        Block* last = nullptr;
        Block* freeHead = nullptr;
        Block* freeTail = nullptr;
        std::int32_t blockCount = 0;
        std::int32_t blocksInUse = 0;
        float demand = 0.0f;
        float demandThisFrame = 0.0f;
        std::int32_t newThisFrame = 0;
        std::int32_t reloadsThisFrame = 0;
        std::int32_t evictionsThisFrame = 0;
        std::int32_t blockSize = 0;
    };

    // Needs the card's entry points; detail 0..3 (0 no mip skipping, n skips up to n - 1 levels).
    GlideTextureCache(int detail, TextureBitmapSource* bitmaps);
    ~GlideTextureCache() = default;
    GlideTextureCache(const GlideTextureCache&) = delete;
    GlideTextureCache& operator=(const GlideTextureCache&) = delete;

    // Room for the full-size level and its mip levels of class k.
    static std::uint32_t blockSize(int k, int mipSkipCount);

    // Makes the bucket's bitmap frame the card's texture source, uploading it when not resident.
    void getTexture(const MaterialBucket& bucket);
    void endFrame();
    // Bilinear (true) or point sampling; answers the previous setting.
    bool setFiltering(bool on);
    void setMaterialOverride(bool on) { materialOverride_ = on; }
    // Every resident texture of an in-memory id leaves its block.
    void evictBitmap(int id);
    bool splitBlock(int k);
    bool mergeBlocks(int k);

    // The page "Glide Texture Cache Info" on the monochrome monitor: drawDebugPageFrame opens it
    // and draws its frame and fixed texts; while it is open each endFrame prints the figures with
    // printDebugPage, which then sets the source cache's counters to 0.
    static MonoScreen& debugScreen();
    void drawDebugPageFrame() const;
    void printDebugPage();

    // Consistency checks of the lists and the memory layout; each failure goes to the log hook.
    // Answers the number of failures.
    int validate() const;
    // Whether a block's texture fits the bytes available to it and its TMU.
    int validateBlock(const Block& block, std::int64_t bytesAvailable) const;

    const SizeClass& sizeClass(int k) const { return classes_[std::size_t(k)]; }
    std::uint32_t textureMemory() const { return textureMemory_; }
    int frameNumber() const { return frameNumber_; }
    std::uint32_t bytesUploaded() const { return bytesUploaded_; }
    const Block* lastBlock() const { return lastBlock_; }
    GlideSourceCache& sourceCache() { return source_; }
    // For tests: the demand of a class as the last frames left it.
    void setDemand(int k, float demand) { classes_[std::size_t(k)].demand = demand; }

private:
    Block* takeNode();
    void returnNode(Block* block);
    void unlinkFromList(SizeClass& c, Block* block);
    void appendLru(SizeClass& c, Block* block);
    void appendFree(SizeClass& c, Block* block);
    void pushFreeFront(SizeClass& c, Block* block);
    // Takes a block of the LRU list back to the front of the free list, holding nothing.
    void freeBlock(SizeClass& c, Block* block);
    // Drops the texture a block holds (noting the eviction); the block stays where it is.
    void dropTexture(SizeClass& c, Block* block);
    void insertAfterInMemory(Block* at, Block* block);
    void removeFromMemory(Block* block);
    bool upload(Block& block, int id, int frame, int skip);
    // Bytes from the first block of a class to the end of its last, across a TMU change.
    std::uint32_t classSpan(const SizeClass& c) const;
    void selectTmu(const MaterialBucket& bucket, const Block& block);

    TextureBitmapSource* bitmaps_;
    std::uint32_t textureMemory_ = 0;
    std::int32_t frameNumber_ = 0;
    std::uint32_t bytesUploaded_ = 0;
    std::uint32_t bytesUsed_ = 0;
    std::array<std::uint32_t, 3> tmuMinimum_{};
    std::array<std::uint32_t, 3> tmuSize_{};
    int tmuCount_ = 0;
    int currentTmu_ = 0;
    std::uint32_t currentClamp_ = 0;
    std::uint32_t filter_ = 0; // 0 bilinear, 0x200 point sampling
    bool materialOverride_ = false;
    bool mipSkip_ = false;
    int mipSkipCount_ = 0;
    Block* lastBlock_ = nullptr;
    std::array<SizeClass, LastClass + 1> classes_{};
    std::array<Block, NodeCount> pool_{};
    Block* freeNodes_ = nullptr;
    GlideSourceCache source_;
};
