/*
 * Splits a texture's mip levels into those left out and those kept, from the detail setting and
 * the bitmap's size.
 */
#include "render/MipLevelRule.h"

#include "render/TextureBitmapSource.h"

#include <algorithm>

int mipLevelsToSkip(int detail, const TextureSourceInfo& info)
{
    detail = std::clamp(detail, 0, 3);
    if (detail == 0 || info.width < 33 || info.height < 33)
        return 0;
    // Never skips more levels than exist: detail 3 skips 2 of 5 levels, but 1 of 1.
    return std::min(int(info.mipLevels), detail - 1);
}

void splitMipLevels(int detail, const TextureSourceInfo& info, int& skip, int& kept)
{
    if (std::clamp(detail, 0, 3) == 0) {
        skip = 0;
        kept = 0;
        return;
    }
    skip = mipLevelsToSkip(detail, info);
    kept = int(info.mipLevels) - skip;
}
