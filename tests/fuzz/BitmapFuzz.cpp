// The bitmap reader and conversions over arbitrary bytes, as an archive entry would give them: every frame, mip
// level and info read through the in-memory path must stay inside the bytes, and what comes back
// must lie inside the stored bitmap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/BitmapHeader.h"
#include "core/LogPalette.h"
#include "scene/BitmapConversion.h"
#include "scene/BitmapManager.h"
#include "scene/StoredBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static BitmapManager manager("", "");
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::uint32_t word = 0;
    const int id = manager.allocTextureId(word);
    if (id < 0)
        std::abort();
    manager.setMemoryBitmap(id, word, bytes);
    const std::vector<std::uint8_t>* stored = manager.getMemoryBitmap(id);
    for (int frame : {0, 1, 2, 255, -1}) {
        const std::vector<std::uint8_t> copy = manager.readFrame(id, frame);
        if (!copy.empty() && !StoredBitmap::rowsInside(copy))
            std::abort();
        for (int level = -1; level < 34; ++level) {
            const std::span<const std::uint8_t> mip = manager.getMipLevel(id, frame, level);
            if (!mip.empty() && (mip.data() < stored->data() || mip.data() + mip.size() > stored->data() + stored->size()))
                std::abort();
            StoredBitmap::mipOffset(StoredBitmap::frame(bytes, frame), level, true);
        }
    }
    BitmapInfo info;
    StoredBitmap::describe(bytes, info);
    static const std::array<win::PALETTEENTRY, 256> palette{};
    // A conversion that succeeds gives a bitmap whose frames read back.
    for (const std::vector<std::uint8_t>& converted :
         {BitmapConversion::to1555(bytes, palette), BitmapConversion::from565To1555(bytes)}) {
        BitmapHeader header;
        if (header.read(converted) && header.frameCount > 0 && !StoredBitmap::rowsInside(StoredBitmap::frame(converted, 0)))
            std::abort();
    }
    manager.getInfo(id);
    manager.releaseTextureId(id, word);
    manager.flushReleasedIds();
    return 0;
}
