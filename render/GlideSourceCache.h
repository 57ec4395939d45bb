#pragma once
// The second level of the Glide texture cache: texels of archive bitmap frames that keep being
// evicted from card memory and asked for again are kept in main memory (up to a byte budget,
// least recently used dropped first); other frames are read into a ring of 32 buffers that live
// for 32 further reads. In-memory bitmaps are read in place.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

class TextureBitmapSource;

class GlideSourceCache {
public:
    static constexpr int RingSize = 32;
    static constexpr std::int64_t Budget = 8000000;
    static constexpr int RecentFrames = 100;

    struct Counters {
        int hits = 0, misses = 0, added = 0, removed = 0, rejectionHits = 0, rejectionMisses = 0;
    };

    explicit GlideSourceCache(TextureBitmapSource* bitmaps) : bitmaps_(bitmaps) {}
    GlideSourceCache(const GlideSourceCache&) = delete;
    GlideSourceCache& operator=(const GlideSourceCache&) = delete;

    // Texels of a frame from mip level `skip` on; null when the frame cannot be read. bytes: how
    // many bytes the pointer holds. Valid until the next call.
    const std::uint8_t* getSource(int id, int frame, int skip, int frameNumber, std::size_t& bytes);
    // Records that a frame lost its card memory in the given cache frame.
    void noteEvicted(int id, int frame, int frameNumber);

    const Counters& counters() const { return counters_; }
    void resetCounters() { counters_ = Counters{}; }
    std::int64_t bytesUsed() const { return bytesUsed_; }
    bool hasRamCopy(int id, int frame) const;

private:
    struct Record {
        std::vector<std::uint8_t> copy; // the RAM copy; empty when none
        bool hasCopy = false;
        int lastEviction = -200;
        std::list<std::uint32_t>::iterator inList;
    };
    static std::uint32_t key(int id, int frame) { return std::uint32_t(id) << 16 | std::uint16_t(frame); }
    void dropRamCopy(Record& record);

    TextureBitmapSource* bitmaps_;
    std::map<std::uint32_t, Record> records_;
    std::list<std::uint32_t> ramList_; // least recently used first
    std::int64_t bytesUsed_ = 0;
    Counters counters_;
    struct Slot {
        int id = -1, frame = 0;
        std::vector<std::uint8_t> buffer;
    };
    std::array<Slot, RingSize> ring_{};
    int nextSlot_ = 0;
};
