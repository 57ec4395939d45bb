/*
 * Checks the texture cache's bookkeeping and logs each inconsistency, answering how many were
 * found. validate goes through the classes, comparing the LRU and free lists with the block count
 * and then walking the memory list to test sizes, order and contiguity. validateBlock compares a
 * single block's texture with the memory the card says it needs. Neither method changes the cache,
 * so they can be called between operations, once every block is back on a list.
 */
#include "render/GlideTextureCache.h"

#include "core/CrashBox.h"
#include "render/GlideEntryPoints.h"

namespace glidetexturecachechecks {

// Position of a block across TMUs.
std::uint64_t position(const GlideTextureCache::Block* b)
{
    return std::uint64_t(b->tmu) << 32 | b->address;
}

// Answers 1 so that callers can add it straight to their failure count.
int fail(const char* message)
{
    logMessage("%s", message);
    return 1;
}

} // namespace glidetexturecachechecks

// Relies on the classes lying one after another in memory, in ascending order within a TMU and
// across TMUs. A single fault may be counted by several checks.
int GlideTextureCache::validate() const
{
    int failures = 0;
    for (int k = FirstClass; k <= LastClass; ++k) {
        const SizeClass& c = classes_[std::size_t(k)];
        // A class that received no blocks has nothing to check.
        if (!c.first || !c.last)
            continue;
        // The TMU goes in the upper half, so any block on TMU 1 ranks above all blocks on TMU 0
        // and a class may span both.
        const std::uint64_t low = glidetexturecachechecks::position(c.first), high = glidetexturecachechecks::position(c.last);
        auto inRange = [&](const Block* b) { return glidetexturecachechecks::position(b) >= low && glidetexturecachechecks::position(b) <= high; };
        if (c.lruHead && c.lruHead->previous)
            failures += glidetexturecachechecks::fail("LRU node has nextMRU pointer");
        if (c.lruTail && c.lruTail->next)
            failures += glidetexturecachechecks::fail("MRU node has nextLRU pointer");
        if ((c.lruTail != nullptr) != (c.lruHead != nullptr))
            failures += glidetexturecachechecks::fail("LRU/MRU mismatch");
        // The count runs on from the LRU list into the free list, because each block is on exactly
        // one of them and together they must add up to blockCount. The NodeCount limit ends the
        // loops even if a damaged list forms a ring.
        int listed = 0;
        for (const Block* b = c.lruHead; b && listed <= NodeCount; b = b->next, ++listed)
            if (!inRange(b))
                failures += glidetexturecachechecks::fail("LRU Node out of range");
        for (const Block* b = c.freeHead; b && listed <= NodeCount; b = b->next, ++listed)
            if (!inRange(b))
                failures += glidetexturecachechecks::fail("Freelist Node out of range");
        if (listed != c.blockCount)
            failures += glidetexturecachechecks::fail("Node count error");
        int walked = 0;
        for (const Block* b = c.first; b && walked <= NodeCount; b = b->nextInMemory) {
            ++walked;
            if (!inRange(b))
                failures += glidetexturecachechecks::fail("Memory List Node out of range");
            // Larger is allowed, since blocks may have absorbed a gap before a page boundary or
            // kept the surplus of a split.
            if (b->size < std::uint32_t(c.blockSize))
                failures += glidetexturecachechecks::fail("Node size too small");
            if (b->address % PageSize + b->size > PageSize)
                failures += glidetexturecachechecks::fail("Node straddles 2 meg boundary");
            if (b == c.last)
                break;
            // The last block is not compared with its successor, which belongs to the next class.
            // Elsewhere the TMU may only rise, a new TMU must begin at address 0, and within one
            // TMU each block must start where the previous one ends.
            const Block* n = b->nextInMemory;
            if (!n)
                break;
            if (n->tmu < b->tmu)
                failures += glidetexturecachechecks::fail("TMU Nodes out of order");
            else if (n->tmu > b->tmu && n->address != 0)
                failures += glidetexturecachechecks::fail("Invalid TMU switchover");
            else if (n->tmu == b->tmu && n->address < b->address)
                failures += glidetexturecachechecks::fail("Node not last in TMU");
            else if (n->tmu == b->tmu && b->address + b->size != n->address && n->address != 0)
                failures += glidetexturecachechecks::fail("Non contiguous blocks");
        }
        if (walked != c.blockCount)
            failures += glidetexturecachechecks::fail("Incorrect number of nodes in memory list");
        if (k == FirstClass && c.first->address != 0)
            failures += glidetexturecachechecks::fail("First node not at 0 ");
        // The memory list runs on through all classes. splitBlock and mergeBlocks depend on this,
        // as they move blocks across the border between neighbours.
        if (k < LastClass) {
            const SizeClass& next = classes_[std::size_t(k + 1)];
            if (next.first && c.last->nextInMemory != next.first)
                failures += glidetexturecachechecks::fail("Node list broken between managers");
        }
    }
    const Block* first = classes_[FirstClass].first;
    if (first && first->previousInMemory == nullptr && first->address != 0)
        failures += glidetexturecachechecks::fail("First memory node not at 0 address");
    return failures;
}

// Answers 0 without checking when the entry points it needs are not loaded.
int GlideTextureCache::validateBlock(const Block& block, std::int64_t bytesAvailable) const
{
    const GlideEntryPoints& gl = glideEntryPoints;
    if (!gl.grTexTextureMemRequired || !gl.grTexCalcMemRequired)
        return 0;
    // The size is asked for twice, once from the whole texture description and once from its lods,
    // aspect and format; the two figures must agree and fit the bytes available.
    const std::int64_t reported = gl.grTexTextureMemRequired(3, &block.info);
    const std::int64_t computed = gl.grTexCalcMemRequired(block.info.smallLod, block.info.largeLod,
                                                          block.info.aspectRatio, block.info.format);
    int failures = 0;
    if (bytesAvailable < reported || reported != computed)
        failures += glidetexturecachechecks::fail("Incorrect texture size!");
    const std::int64_t end = std::int64_t(block.address) + reported;
    // Compares the texture's end with the end of the page it starts in. At 0x1F0000, a size of
    // 0x10000 ends exactly on the boundary and passes, while 0x20000 fails.
    if (std::int64_t(block.address / PageSize + 1) * PageSize < end)
        failures += glidetexturecachechecks::fail("Two meg boundary straddling!");
    // The range test on the TMU protects the index into the three stored sizes.
    if (block.tmu >= 0 && block.tmu < 3 && end > std::int64_t(tmuSize_[std::size_t(block.tmu)]))
        failures += glidetexturecachechecks::fail("Texture too large for TMU!");
    if (bytesAvailable <= 0)
        failures += glidetexturecachechecks::fail("Zero sized texture error!");
    // Start addresses from 4 MB up are reported, whatever the size of the TMU.
    if (block.address >= 0x400000)
        failures += glidetexturecachechecks::fail("Incorrect texture address!");
    return failures;
}
