/*
 * Answers texture requests from byte vectors that a test has stored per id and frame. Every read
 * finds its mip level by adding up the sizes of the larger levels before it, so stored data has to
 * follow that layout exactly. Released ids queue up until they are flushed, and a counter records
 * the whole-frame reads.
 */
#include "tests/render/directx/FakeBitmapSource.h"

#include <algorithm>

void FakeBitmapSource::add(int id, const TextureSourceInfo& info, std::vector<std::vector<std::uint8_t>> frames)
{
    // Adding an id again replaces its info and frames, which lets a test change a bitmap's size;
    // spans handed out earlier are then no longer valid.
    bitmaps_[id] = {info, std::move(frames)};
}

const TextureSourceInfo* FakeBitmapSource::getInfo(int id)
{
    const auto it = bitmaps_.find(id);
    return it == bitmaps_.end() ? nullptr : &it->second.first;
}

std::size_t FakeBitmapSource::levelOffset(int id, int level) const
{
    const TextureSourceInfo& info = bitmaps_.at(id).first;
    std::size_t offset = 0;
    for (int k = 0; k < level; ++k) {
        const std::size_t w = std::max(1u, info.width >> k), h = std::max(1u, info.height >> k);
        // Compressed levels are counted in 4 x 4 blocks of 8 or 16 bytes, and even a 1 x 1 level
        // takes a whole block. Uncompressed, an 8 x 8 sixteen-bit bitmap has level 1 at 128 and
        // level 2 at 128 + 32 = 160.
        offset += info.compressed ? std::max<std::size_t>(1, (w + 3) / 4) * std::max<std::size_t>(1, (h + 3) / 4) *
                                        (info.texelLayout == 3 ? 16 : 8)
                                  : w * h * (info.sixteenBit ? 2 : 1);
    }
    return offset;
}

std::vector<std::uint8_t> FakeBitmapSource::readFrame(int id, int frame)
{
    ++frameReads;
    const auto it = bitmaps_.find(id);
    if (it == bitmaps_.end() || it->second.second.empty())
        return {};
    // The frame number wraps, so a bitmap stored with one frame answers for every frame.
    return it->second.second[std::size_t(frame) % it->second.second.size()];
}

std::vector<std::uint8_t> FakeBitmapSource::readFrameMip(int id, int frame, int level)
{
    const std::span<const std::uint8_t> s = getMipLevel(id, frame, level);
    return {s.begin(), s.end()};
}

std::span<const std::uint8_t> FakeBitmapSource::getMipLevel(int id, int frame, int level)
{
    const auto it = bitmaps_.find(id);
    if (it == bitmaps_.end() || it->second.second.empty())
        return {};
    const std::vector<std::uint8_t>& texels = it->second.second[std::size_t(frame) % it->second.second.size()];
    const std::size_t offset = levelOffset(id, level);
    if (offset >= texels.size())
        return {};
    // Runs from the level's start to the end of the frame, so the smaller levels follow in it.
    return std::span<const std::uint8_t>(texels).subspan(offset);
}

bool FakeBitmapSource::getReleasedIds(std::vector<int>& ids)
{
    // Ids are appended to the caller's list and stay queued here until flushReleasedIds().
    ids.insert(ids.end(), released_.begin(), released_.end());
    return !released_.empty();
}

int FakeBitmapSource::flushReleasedIds()
{
    const int n = int(released_.size());
    released_.clear();
    return n;
}

TextureSourceInfo makeInfo(int log2Width, int log2Height, int layout, bool sixteenBit, bool keyed, int mipLevels)
{
    TextureSourceInfo info;
    info.log2Width = std::uint8_t(log2Width);
    info.log2Height = std::uint8_t(log2Height);
    info.width = info.frameWidth = 1u << log2Width;
    info.height = info.frameHeight = 1u << log2Height;
    info.texelLayout = std::uint8_t(layout);
    info.sixteenBit = sixteenBit;
    info.noColourKey = !keyed;
    info.mipLevels = std::uint8_t(mipLevels);
    return info;
}
