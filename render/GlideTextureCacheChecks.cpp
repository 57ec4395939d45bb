#include "render/GlideTextureCache.h"

#include "core/CrashBox.h"
#include "render/GlideEntryPoints.h"

namespace {

// Position of a block across TMUs.
std::uint64_t position(const GlideTextureCache::Block* b)
{
    return std::uint64_t(b->tmu) << 32 | b->address;
}

int fail(const char* message)
{
    logMessage("%s", message);
    return 1;
}

} // namespace

int GlideTextureCache::validate() const
{
    int failures = 0;
    for (int k = FirstClass; k <= LastClass; ++k) {
        const SizeClass& c = classes_[std::size_t(k)];
        if (!c.first || !c.last)
            continue;
        const std::uint64_t low = position(c.first), high = position(c.last);
        auto inRange = [&](const Block* b) { return position(b) >= low && position(b) <= high; };
        if (c.lruHead && c.lruHead->previous)
            failures += fail("LRU node has nextMRU pointer");
        if (c.lruTail && c.lruTail->next)
            failures += fail("MRU node has nextLRU pointer");
        if ((c.lruTail != nullptr) != (c.lruHead != nullptr))
            failures += fail("LRU/MRU mismatch");
        int listed = 0;
        for (const Block* b = c.lruHead; b && listed <= NodeCount; b = b->next, ++listed)
            if (!inRange(b))
                failures += fail("LRU Node out of range");
        for (const Block* b = c.freeHead; b && listed <= NodeCount; b = b->next, ++listed)
            if (!inRange(b))
                failures += fail("Freelist Node out of range");
        if (listed != c.blockCount)
            failures += fail("Node count error");
        int walked = 0;
        for (const Block* b = c.first; b && walked <= NodeCount; b = b->nextInMemory) {
            ++walked;
            if (!inRange(b))
                failures += fail("Memory List Node out of range");
            if (b->size < std::uint32_t(c.blockSize))
                failures += fail("Node size too small");
            if (b->address % PageSize + b->size > PageSize)
                failures += fail("Node straddles 2 meg boundary");
            if (b == c.last)
                break;
            const Block* n = b->nextInMemory;
            if (!n)
                break;
            if (n->tmu < b->tmu)
                failures += fail("TMU Nodes out of order");
            else if (n->tmu > b->tmu && n->address != 0)
                failures += fail("Invalid TMU switchover");
            else if (n->tmu == b->tmu && n->address < b->address)
                failures += fail("Node not last in TMU");
            else if (n->tmu == b->tmu && b->address + b->size != n->address && n->address != 0)
                failures += fail("Non contiguous blocks");
        }
        if (walked != c.blockCount)
            failures += fail("Incorrect number of nodes in memory list");
        if (k == FirstClass && c.first->address != 0)
            failures += fail("First node not at 0 ");
        if (k < LastClass) {
            const SizeClass& next = classes_[std::size_t(k + 1)];
            if (next.first && c.last->nextInMemory != next.first)
                failures += fail("Node list broken between managers");
        }
    }
    const Block* first = classes_[FirstClass].first;
    if (first && first->previousInMemory == nullptr && first->address != 0)
        failures += fail("First memory node not at 0 address");
    return failures;
}

int GlideTextureCache::validateBlock(const Block& block, std::int64_t bytesAvailable) const
{
    const GlideEntryPoints& gl = glideEntryPoints;
    if (!gl.grTexTextureMemRequired || !gl.grTexCalcMemRequired)
        return 0;
    const std::int64_t reported = gl.grTexTextureMemRequired(3, &block.info);
    const std::int64_t computed = gl.grTexCalcMemRequired(block.info.smallLod, block.info.largeLod,
                                                          block.info.aspectRatio, block.info.format);
    int failures = 0;
    if (bytesAvailable < reported || reported != computed)
        failures += fail("Incorrect texture size!");
    const std::int64_t end = std::int64_t(block.address) + reported;
    if (std::int64_t(block.address / PageSize + 1) * PageSize < end)
        failures += fail("Two meg boundary straddling!");
    if (block.tmu >= 0 && block.tmu < 3 && end > std::int64_t(tmuSize_[std::size_t(block.tmu)]))
        failures += fail("Texture too large for TMU!");
    if (bytesAvailable <= 0)
        failures += fail("Zero sized texture error!");
    if (block.address >= 0x400000)
        failures += fail("Incorrect texture address!");
    return failures;
}
