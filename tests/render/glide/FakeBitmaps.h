#pragma once
// Bitmaps for the Glide tests: square frames of one texel layout, with their info records for the
// rasterizer and the texture cache, and texels read with a count of reads.

#include "render/BitmapInfo.h"
#include "render/TextureBitmapSource.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

struct FakeBitmap {
    int log2Width = 3, log2Height = 3;
    int mipLevels = 0;
    bool texels16 = true;
    int layout = 0;
    bool keyed = false;
    std::uint16_t colourKey = 0;
    std::vector<std::uint8_t> texels; // the whole chain, largest level first
};

class FakeBitmaps : public TextureBitmapSource, public BitmapInfoSource {
public:
    void add(int id, const FakeBitmap& bitmap)
    {
        bitmaps[id] = bitmap;
        TextureSourceInfo& t = textureInfo[id];
        t.texelLayout = std::uint8_t(bitmap.layout);
        t.log2Width = std::uint8_t(bitmap.log2Width);
        t.log2Height = std::uint8_t(bitmap.log2Height);
        t.mipLevels = std::uint8_t(bitmap.mipLevels);
        t.sixteenBit = bitmap.texels16;
        BitmapInfo& b = info[id];
        b.valid = 1;
        b.texelLayout = std::uint8_t(bitmap.layout);
        b.log2Width = std::uint8_t(bitmap.log2Width);
        b.log2Height = std::uint8_t(bitmap.log2Height);
        b.mipLevels = std::uint8_t(bitmap.mipLevels);
        b.texels16 = bitmap.texels16 ? 1 : 0;
        b.noColourKey = bitmap.keyed ? 0 : 1;
        b.colourKey = bitmap.colourKey;
        b.frameCount = 1;
    }

    const TextureSourceInfo* getInfo(int id) override
    {
        const auto it = textureInfo.find(id);
        return it == textureInfo.end() ? nullptr : &it->second;
    }
    const BitmapInfo* getInfo(int id) const override
    {
        const auto it = info.find(id);
        return it == info.end() ? nullptr : &it->second;
    }
    std::vector<std::uint8_t> readFrame(int, int) override { return {}; }
    std::vector<std::uint8_t> readFrameMip(int id, int, int level) override
    {
        ++reads;
        const std::span<const std::uint8_t> texels = levelsFrom(id, level);
        return {texels.begin(), texels.end()};
    }
    std::span<const std::uint8_t> getMipLevel(int id, int, int level) override { return levelsFrom(id, level); }
    bool getReleasedIds(std::vector<int>& ids) override
    {
        ids.insert(ids.end(), released.begin(), released.end());
        return !released.empty();
    }
    int flushReleasedIds() override
    {
        released.clear();
        return 0;
    }

    // The chain from a mip level on; empty for an unknown or unreadable bitmap.
    std::span<const std::uint8_t> levelsFrom(int id, int level) const
    {
        const auto it = bitmaps.find(id);
        if (it == bitmaps.end() || unreadable.count(id))
            return {};
        // Each level a quarter of the one before it.
        const FakeBitmap& b = it->second;
        std::size_t skip = 0;
        std::size_t size = std::size_t(1) << (b.log2Width + b.log2Height + (b.texels16 ? 1 : 0));
        for (int i = 0; i < level; ++i, size /= 4)
            skip += size;
        if (skip >= b.texels.size())
            return {};
        return std::span<const std::uint8_t>(b.texels).subspan(skip);
    }

    std::map<int, FakeBitmap> bitmaps;
    std::map<int, TextureSourceInfo> textureInfo;
    std::map<int, BitmapInfo> info;
    std::set<int> unreadable;
    std::vector<int> released;
    int reads = 0;
};

// A square 16-bit texture of one 5-6-5 colour with its whole mip chain.
inline FakeBitmap solidBitmap(int log2Size, int mipLevels, std::uint16_t texel)
{
    FakeBitmap b;
    b.log2Width = b.log2Height = log2Size;
    b.mipLevels = mipLevels;
    std::size_t count = 0;
    for (int i = 0; i <= mipLevels; ++i)
        count += std::size_t(1) << (2 * std::max(0, log2Size - i));
    for (std::size_t i = 0; i < count; ++i) {
        b.texels.push_back(std::uint8_t(texel & 0xFF));
        b.texels.push_back(std::uint8_t(texel >> 8));
    }
    return b;
}
