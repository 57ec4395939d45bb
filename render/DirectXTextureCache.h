#pragma once
// Maps a material bucket's bitmap and frame to a texture surface. Surfaces asked for recently
// live in 15 age generations of 64 hash lists; one unasked for 15 frames drops into a dead pool
// cell of its size class, from which a later texture of the same size and format takes it over
// (reloading only its texels). The dead pool is trimmed every frame.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {
class Surface;
}
class MonoScreen;
class TextureBitmapSource;
class TextureSurfaceProvider;

// The fields of a material bucket that select its texture.
struct TextureRequest {
    std::uint16_t bitmapId = 0xFFFF; // 0xFFFF: no texture
    std::uint16_t frame = 0;
    std::uint8_t widthCode = 0;      // log2 of the texture size, 0..8
    std::uint8_t heightCode = 0;
    std::uint32_t flags = 0;         // bucket flags; 0x40 reloads the texels at every ask
};

class DirectXTextureCache {
public:
    static constexpr int generationCount = 15;
    static constexpr int hashCount = 64;
    static constexpr int sizeCodes = 9;
    static constexpr std::uint32_t reloadFlag = 0x40;

    // deadPoolLifeTime in frames and deadPoolSize: the settings DeadPoolLifeTime and
    // DeadPoolSize; a size below 1 counts as 1.
    DirectXTextureCache(int deadPoolLifeTime, int deadPoolSize);
    virtual ~DirectXTextureCache();
    DirectXTextureCache(const DirectXTextureCache&) = delete;
    DirectXTextureCache& operator=(const DirectXTextureCache&) = delete;

    // Borrowed: the back end that makes surfaces, and the bitmaps.
    void attach(TextureSurfaceProvider* provider, TextureBitmapSource* bitmaps);

    // The surface for the request (borrowed; the cache keeps it), or null. A texture that could
    // not be made stays cached as null and is logged once.
    gfx::Surface* getTexture(const TextureRequest& request);
    void beginFrame() { ++frame_; }
    // Ages the generations, moves the textures of released in-memory ids to the dead pool and
    // trims it.
    void endFrame();
    // Moves every cached frame of the bitmap to the dead pool.
    void evictBitmap(int bitmapId);

    // Inspection, for tests and the debug page: where a bitmap's frame is cached (-1 nowhere,
    // 0..14 its generation, generationCount in the dead pool) and a cell's surface count.
    int whereIs(int bitmapId, int frame) const;
    int deadPoolCount(int widthCode, int heightCode) const;
    int frame() const { return frame_; }

    // The debug page on the monochrome monitor: a box of the dead-pool cell counts (rows by width
    // code, columns by height code), filled in by every endFrame while the page is open.
    virtual void printDebugPage();
    virtual void clearDebugPage();
    // The page the caches share.
    static MonoScreen& debugScreen();
    // The cache constructed last and still alive, or null.
    static DirectXTextureCache* remembered() { return remembered_; }

private:
    void printCellCounts();

    struct Entry {
        Entry* next = nullptr;
        Entry* prev = nullptr;
        std::uint16_t bitmapId = 0;
        std::uint16_t frame = 0;
        std::uint8_t texelLayout = 0;
        std::uint8_t skip = 0;
        std::uint8_t kept = 0;
        std::uint8_t widthCode = 0;
        std::uint8_t heightCode = 0;
        bool compressed = false;
        bool loggedNull = false;
        gfx::Surface* surface = nullptr; // counted
    };
    struct List {
        Entry* head = nullptr;
    };
    struct Cell {
        List list;
        int lastTaken = 0;
        int count = 0;
    };
    using Generation = std::array<List, hashCount>;

    static void unlink(List& list, Entry* e);
    static void pushFront(List& list, Entry* e);
    Generation& generation(int age) { return generations_[std::size_t((base_ + age) % generationCount)]; }
    const Generation& generation(int age) const { return generations_[std::size_t((base_ + age) % generationCount)]; }
    Entry* newEntry();
    void freeEntry(Entry* e);
    void toDeadPool(Entry* e);
    gfx::Surface* checked(Entry* e, const TextureRequest& request);

    TextureSurfaceProvider* provider_ = nullptr;
    TextureBitmapSource* bitmaps_ = nullptr;
    int lifeTime_;
    int poolSize_;
    int frame_ = 0;
    int base_ = 0;
    std::array<Generation, generationCount> generations_{};
    std::array<std::array<Cell, sizeCodes>, sizeCodes> dead_{};
    List free_;
    std::vector<std::unique_ptr<Entry>> storage_;
    static DirectXTextureCache* remembered_;
};

// The two free hooks over the remembered cache's debug page; nothing when there is none.
void printTextureCacheDebugPage();
void clearTextureCacheDebugPage();
