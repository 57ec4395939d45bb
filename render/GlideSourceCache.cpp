/*
 * Supplies the texels of a texture frame, reading through the bitmap source when no RAM copy is
 * held. noteEvicted stamps a frame with its eviction time, and getSource keeps a RAM copy only for
 * a frame stamped recently; other frames pass through a ring of reused buffers. A key is in
 * ramList_ exactly while its record has hasCopy set, with the least recently used in front.
 */
#include "render/GlideSourceCache.h"

#include "render/GlideEntryPoints.h"
#include "render/TextureBitmapSource.h"

bool GlideSourceCache::hasRamCopy(int id, int frame) const
{
    const auto it = records_.find(key(id, frame));
    return it != records_.end() && it->second.hasCopy;
}

// The caller takes the key off ramList_ first. The record itself stays, so its lastEviction can
// still earn it a new copy.
void GlideSourceCache::dropRamCopy(Record& record)
{
    bytesUsed_ -= std::int64_t(record.copy.size());
    record.copy.clear();
    record.copy.shrink_to_fit();
    record.hasCopy = false;
    ++counters_.removed;
}

const std::uint8_t* GlideSourceCache::getSource(int id, int frame, int skip, int frameNumber, std::size_t& bytes)
{
    bytes = 0;
    if (!bitmaps_)
        return nullptr;
    if (id >= TextureBitmapSource::firstMemoryId) {
        const std::span<const std::uint8_t> texels = bitmaps_->getMipLevel(id, frame, skip);
        bytes = texels.size();
        return texels.empty() ? nullptr : texels.data();
    }
    const auto it = records_.find(key(id, frame));
    if (it != records_.end()) {
        Record& record = it->second;
        if (record.hasCopy) {
            // Splicing moves the node without invalidating record.inList.
            ramList_.splice(ramList_.end(), ramList_, record.inList);
            ++counters_.hits;
            bytes = record.copy.size();
            return record.copy.data();
        }
        // A frame evicted exactly RecentFrames ago still qualifies.
        if (record.lastEviction >= frameNumber - RecentFrames) {
            std::vector<std::uint8_t> copy = bitmaps_->readFrameMip(id, frame, skip);
            // A frame that cannot be read is not listed or counted; it stays eligible.
            if (copy.empty())
                return nullptr;
            ++counters_.misses;
            ++counters_.added;
            bytesUsed_ += std::int64_t(copy.size());
            // The new copy is already counted in bytesUsed_ but not yet listed, so it cannot be
            // dropped here. One larger than Budget empties the list and is kept all the same.
            while (bytesUsed_ > Budget && !ramList_.empty()) {
                Record& oldest = records_.at(ramList_.front());
                ramList_.pop_front();
                dropRamCopy(oldest);
            }
            record.copy = std::move(copy);
            record.hasCopy = true;
            record.inList = ramList_.insert(ramList_.end(), key(id, frame));
            bytes = record.copy.size();
            return record.copy.data();
        }
    }
    std::vector<std::uint8_t> buffer = bitmaps_->readFrameMip(id, frame, skip);
    if (buffer.empty())
        return nullptr;
    // The returned pointer lasts until the RingSize-th later read through the ring replaces this
    // buffer.
    Slot& slot = ring_[std::size_t(nextSlot_)];
    if (!slot.buffer.empty() && glideEntryPoints.grSstIdle)
        glideEntryPoints.grSstIdle(); // the card may still read the old buffer
    slot.id = id;
    slot.frame = frame;
    slot.buffer = std::move(buffer);
    nextSlot_ = (nextSlot_ + 1) % RingSize;
    bytes = slot.buffer.size();
    return slot.buffer.data();
}

void GlideSourceCache::noteEvicted(int id, int frame, int frameNumber)
{
    if (id < 0 || id >= TextureBitmapSource::firstMemoryId)
        return;
    auto [it, inserted] = records_.try_emplace(key(id, frame));
    Record& record = it->second;
    if (inserted) {
        ++counters_.rejectionHits;
    } else {
        if (!record.hasCopy && record.lastEviction < frameNumber - RecentFrames)
            ++counters_.rejectionHits;
        else
            ++counters_.rejectionMisses;
        // At the back of the list, the copy is the last to be dropped for space.
        if (record.hasCopy)
            ramList_.splice(ramList_.end(), ramList_, record.inList);
    }
    record.lastEviction = frameNumber;
}
