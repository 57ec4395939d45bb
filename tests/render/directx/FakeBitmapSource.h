#pragma once
// Bitmaps held in memory in the bitmap manager's level layout: each frame's texels of the full
// level followed by each smaller mip level.

#include "render/TextureBitmapSource.h"

#include <map>
#include <utility>
#include <vector>

class FakeBitmapSource : public TextureBitmapSource {
public:
    // texels: every level of the frame, largest first.
    void add(int id, const TextureSourceInfo& info, std::vector<std::vector<std::uint8_t>> frames);
    void release(int id) { released_.push_back(id); }

    const TextureSourceInfo* getInfo(int id) override;
    std::vector<std::uint8_t> readFrame(int id, int frame) override;
    std::vector<std::uint8_t> readFrameMip(int id, int frame, int level) override;
    std::span<const std::uint8_t> getMipLevel(int id, int frame, int level) override;
    bool getReleasedIds(std::vector<int>& ids) override;
    int flushReleasedIds() override;

    int frameReads = 0;

private:
    std::size_t levelOffset(int id, int level) const;

    std::map<int, std::pair<TextureSourceInfo, std::vector<std::vector<std::uint8_t>>>> bitmaps_;
    std::vector<int> released_;
};

// The info of a plain bitmap of the given size and layout.
TextureSourceInfo makeInfo(int log2Width, int log2Height, int layout, bool sixteenBit, bool keyed, int mipLevels = 0);
