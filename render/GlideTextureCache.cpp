/*
 * Puts bitmap frames into card memory and points the card at the one a bucket needs. The
 * constructor cuts the TMUs' memory into blocks, which are chained in address order and also sit
 * on either the LRU or the free list of their class. getTexture finds or fills a block with texels
 * from the source cache, selects it and records demand; endFrame turns that demand into block
 * moves between classes and then evicts released bitmaps. A block's bitmap id tells which list it
 * is on, so it must be unlinked before the id changes.
 */
#include "render/GlideTextureCache.h"

#include <algorithm>
#include <vector>

#include "core/CrashBox.h"
#include "render/FrameCounters.h"
#include "render/GlideEntryPoints.h"
#include "render/MaterialBucket.h"
#include "render/TextureBitmapSource.h"
#include "core/MonoScreen.h"

namespace glidetexturecache {

const GlideEntryPoints& gl()
{
    return glideEntryPoints;
}

// Glide texture format of a texel layout at 8 or 16 bits.
int textureFormat(int layout, bool texels16)
{
    // Both tables are indexed by the layout; the mask below keeps any value inside their four
    // entries.
    static const int formats16[4] = {gfx::glide::kTexRgb565, gfx::glide::kTexArgb1555,
                                     gfx::glide::kTexAlphaIntensity88, gfx::glide::kTexAlpha8};
    static const int formats8[4] = {gfx::glide::kTexPalette8, gfx::glide::kTexPalette8,
                                    gfx::glide::kTexAlphaIntensity44, gfx::glide::kTexAlpha8};
    layout &= 3;
    return texels16 ? formats16[layout] : formats8[layout];
}

// Dimensions of a texture after mip skipping. The codes are base 2 logarithms of the sides, and
// levels counts the mip levels below the largest one kept.
struct Parameters {
    int skip = 0;
    int widthCode = 0, heightCode = 0, levels = 0;
    int sizeClass = 0;
};

// Skipping applies only when both sides are at least 64 texels, and never drops more levels than
// the bitmap has. The class is the base 2 logarithm of the largest kept level in bytes: 256 by 256
// at 16 bits gives 8 + 8 + 1 = 17, and with one level skipped 7 + 7 + 1 = 15. Anything below 16
// bytes shares class 4.
Parameters parametersOf(int widthCode, int heightCode, int mipLevels, bool texels16, bool mipSkip, int skipCount)
{
    Parameters p;
    if (mipSkip && widthCode > 5 && heightCode > 5)
        p.skip = std::min(skipCount, mipLevels);
    p.widthCode = widthCode - p.skip;
    p.heightCode = heightCode - p.skip;
    p.levels = std::max(0, mipLevels - p.skip);
    p.sizeClass = std::max(4, p.widthCode + p.heightCode + (texels16 ? 1 : 0));
    return p;
}

} // namespace glidetexturecache

// Adds up to six terms, each half of the one before, starting at 2^k. Class 6 without skipping has
// n = 1 and gets 64 + 32 = 96 bytes; class 17 has n = 5 and gets 258048.
std::uint32_t GlideTextureCache::blockSize(int k, int mipSkipCount)
{
    const int n = std::min((k - 4) / 2, 5 - mipSkipCount);
    std::uint32_t size = 0;
    for (int i = 0; i <= n; ++i)
        size += (1u << k) >> i;
    return size;
}

// Every class is given the same number of blocks, so the classes of large textures take most of
// the memory. Nothing is uploaded here; each block starts on the free list of its class.
GlideTextureCache::GlideTextureCache(int detail, TextureBitmapSource* bitmaps) : bitmaps_(bitmaps), source_(bitmaps)
{
    detail = std::clamp(detail, 0, 3);
    // Detail 1 turns skipping on with a count of 0, so it drops no level; detail 3 drops up to
    // two.
    mipSkip_ = detail > 0;
    mipSkipCount_ = detail > 0 ? detail - 1 : 0;
    for (Block& b : pool_)
        returnNode(&b);

    gfx::glide::GrHwConfiguration hw;
    if (glidetexturecache::gl().grSstQueryHardware)
        glidetexturecache::gl().grSstQueryHardware(&hw);
    tmuCount_ = std::clamp(int(hw.nTexelfx), 0, 3);
    for (int u = 0; u < tmuCount_; ++u) {
        tmuMinimum_[std::size_t(u)] = glidetexturecache::gl().grTexMinAddress(u);
        // Sizes are rounded down to whole pages, so 0x3FFFF8 becomes 0x400000. The layout loop
        // relies on this: no block crosses a page, so comparing a block's start with the size is
        // enough to keep its end inside the TMU.
        tmuSize_[std::size_t(u)] = (glidetexturecache::gl().grTexMaxAddress(u) + 8) & ~(PageSize - 1);
        textureMemory_ += tmuSize_[std::size_t(u)];
    }

    std::uint32_t total = 0;
    for (int k = FirstClass; k <= LastClass; ++k) {
        classes_[std::size_t(k)].blockSize = std::int32_t(blockSize(k, mipSkipCount_));
        total += blockSize(k, mipSkipCount_);
    }
    // total is the size of one block of each class, so this is the number of complete sets that
    // fit.
    const std::uint32_t perClass = textureMemory_ / total;

    int tmu = 0;
    std::uint32_t address = 0;
    Block* placed = nullptr;
    bool full = tmuCount_ == 0;
    for (int k = FirstClass; k <= LastClass && !full; ++k) {
        SizeClass& c = classes_[std::size_t(k)];
        for (std::uint32_t i = 0; i < perClass && !full; ++i) {
            const std::uint32_t size = std::uint32_t(c.blockSize);
            const std::uint32_t boundary = (address / PageSize + 1) * PageSize;
            // A block that would cross a page starts on the next one, and the block before it
            // grows to cover the gap, which keeps the memory list contiguous. In a page holding
            // only class 17 blocks of 258048 bytes, eight fit and the eighth also takes the
            // remaining 32768.
            if (address + size > boundary) {
                if (placed && placed->tmu == tmu)
                    placed->size = boundary - placed->address;
                address = boundary;
            }
            // This test follows the page adjustment, since that step may have moved the address to
            // the end of the TMU.
            if (address >= tmuSize_[std::size_t(tmu)]) {
                ++tmu;
                address = 0;
                if (tmu >= tmuCount_) {
                    full = true;
                    break;
                }
            }
            Block* b = takeNode();
            // With all nodes handed out the layout stops early. Later classes then have no blocks,
            // a case getTexture checks for.
            if (!b) {
                full = true;
                break;
            }
            b->tmu = tmu;
            b->address = address;
            b->size = size;
            insertAfterInMemory(placed, b);
            if (!c.first)
                c.first = b;
            c.last = b;
            appendFree(c, b);
            ++c.blockCount;
            placed = b;
            address += size;
        }
    }

    // Puts the card in the state that currentTmu_, currentClamp_ and filter_ describe with their
    // initial zeros, because selectTmu sends only differences from them.
    if (tmuCount_ > 0) {
        glidetexturecache::gl().grTexCombineFunction(0, 1);
        glidetexturecache::gl().grTexClampMode(0, 0, 0);
        glidetexturecache::gl().grTexFilterMode(0, 1, 1);
    }
}

// Pops a node from the stack of unused ones and resets it, or answers null when the pool is used
// up. The link must be read before the reset clears it.
GlideTextureCache::Block* GlideTextureCache::takeNode()
{
    Block* b = freeNodes_;
    if (b) {
        freeNodes_ = b->next;
        *b = Block{};
    }
    return b;
}

// The node must already be off its class list and the memory list, because the reset wipes its
// links without mending the neighbours.
void GlideTextureCache::returnNode(Block* block)
{
    *block = Block{};
    block->next = freeNodes_;
    freeNodes_ = block;
}

// Picks the list by the bitmap id, so callers must unlink a block before they assign or clear the
// id; otherwise the head and tail of the wrong list would be adjusted.
void GlideTextureCache::unlinkFromList(SizeClass& c, Block* b)
{
    const bool free = b->bitmapId == NoBitmap;
    Block*& head = free ? c.freeHead : c.lruHead;
    Block*& tail = free ? c.freeTail : c.lruTail;
    // Without a neighbour on one side, the list end moves only if it really is this block.
    if (b->previous)
        b->previous->next = b->next;
    else if (head == b)
        head = b->next;
    if (b->next)
        b->next->previous = b->previous;
    else if (tail == b)
        tail = b->previous;
    b->next = b->previous = nullptr;
}

namespace glidetexturecache {

template <typename Block>
void appendTo(Block*& head, Block*& tail, Block* b)
{
    b->next = nullptr;
    b->previous = tail;
    if (tail)
        tail->next = b;
    else
        head = b;
    tail = b;
}

} // namespace glidetexturecache

// The tail is the most recently used end, and eviction takes from the head.
void GlideTextureCache::appendLru(SizeClass& c, Block* b)
{
    glidetexturecache::appendTo(c.lruHead, c.lruTail, b);
}

void GlideTextureCache::appendFree(SizeClass& c, Block* b)
{
    glidetexturecache::appendTo(c.freeHead, c.freeTail, b);
}

// getTexture takes free blocks from the head, so a block put here is the next to be reused.
void GlideTextureCache::pushFreeFront(SizeClass& c, Block* b)
{
    b->previous = nullptr;
    b->next = c.freeHead;
    if (c.freeHead)
        c.freeHead->previous = b;
    else
        c.freeTail = b;
    c.freeHead = b;
}

// Unlike dropTexture, this does not report an eviction to the source cache. Unlinking comes first,
// while the id still marks the block as being on the LRU list.
void GlideTextureCache::freeBlock(SizeClass& c, Block* b)
{
    unlinkFromList(c, b);
    // Forgetting the block keeps the fast path of getTexture from taking it for the card's current
    // source.
    if (lastBlock_ == b)
        lastBlock_ = nullptr;
    b->bitmapId = NoBitmap;
    --c.blocksInUse;
    pushFreeFront(c, b);
}

// The caller must have unlinked the block already, since clearing the id makes it look like a free
// one. A block that was free is accepted too, and then neither the count nor the source cache is
// touched.
void GlideTextureCache::dropTexture(SizeClass& c, Block* b)
{
    if (b->bitmapId != NoBitmap) {
        source_.noteEvicted(b->bitmapId, b->frame, frameNumber_);
        --c.blocksInUse;
    }
    if (lastBlock_ == b)
        lastBlock_ = nullptr;
    b->bitmapId = NoBitmap;
}

// A null position leaves the block without neighbours, as for the very first one. The successor is
// read from the position before that link is overwritten.
void GlideTextureCache::insertAfterInMemory(Block* at, Block* b)
{
    b->previousInMemory = at;
    b->nextInMemory = at ? at->nextInMemory : nullptr;
    if (b->nextInMemory)
        b->nextInMemory->previousInMemory = b;
    if (at)
        at->nextInMemory = b;
}

// Mends only the neighbours; the first and last pointers of the class are left to the caller.
void GlideTextureCache::removeFromMemory(Block* b)
{
    if (b->previousInMemory)
        b->previousInMemory->nextInMemory = b->nextInMemory;
    if (b->nextInMemory)
        b->nextInMemory->previousInMemory = b->previousInMemory;
    b->nextInMemory = b->previousInMemory = nullptr;
}

// Fetches the texels and sends them only if the buffer covers the whole mip chain. On failure
// nothing is sent and neither the block's lastUse nor the byte counts change.
bool GlideTextureCache::upload(Block& block, int id, int frame, int skip)
{
    std::size_t bytes = 0;
    const std::uint8_t* texels = source_.getSource(id, frame, skip, frameNumber_, bytes);
    // The chain as the card reads it, levels packed without padding.
    std::uint32_t needed = 0;
    const int bpp = block.info.format >= 8 ? 2 : 1;
    for (int lod = block.info.largeLod; lod <= block.info.smallLod; ++lod) {
        // Aspect 3 is square, lower values are wider and higher ones taller. A 64 by 16 texture
        // has lod 2 and aspect 1: the long side is 256 >> 2 = 64 and the height 64 >> 2 = 16.
        // Sides stop shrinking at one texel.
        const int aspect = block.info.aspectRatio;
        const int longSide = 256 >> lod;
        const int w = aspect > 3 ? std::max(1, longSide >> (aspect - 3)) : longSide;
        const int h = aspect < 3 ? std::max(1, longSide >> (3 - aspect)) : longSide;
        needed += std::uint32_t(w * h * bpp);
    }
    if (!texels || bytes < needed) {
        logMessage("SrcBuffer error: Bitmap ID: %ld Frame: %ld", long(id), long(frame));
        return false;
    }
    block.info.data = const_cast<std::uint8_t*>(texels);
    glidetexturecache::gl().grTexDownloadMipMap(block.tmu, block.address, 3, &block.info);
    // The texel pointer is good only until the next getSource call, so it is not kept in the
    // block.
    block.info.data = nullptr;
    bytesUploaded_ += block.size;
    bytesUsed_ += block.size;
    frameCounters.textureBytesUploaded += block.size;
    frameCounters.textureBytesInUse += block.size;
    // Marking the use here keeps a later request in the same frame from counting the block's bytes
    // again.
    block.lastUse = frameNumber_;
    return true;
}

// Tries the last selected block, then the LRU list of the class, then a free block, and finally
// evicts the least recently used one. Requests that cannot be served are logged and leave the
// card's source as it was.
void GlideTextureCache::getTexture(const MaterialBucket& bucket)
{
    const bool reload = (bucket.flags & 0x40) != 0;
    Block* block = lastBlock_;
    const TextureSourceInfo* info = bitmaps_ ? bitmaps_->getInfo(bucket.bitmapId) : nullptr;
    // An unknown bitmap borrows the mip count and layout of bitmap 0.
    if (!info && bitmaps_)
        info = bitmaps_->getInfo(0);
    const bool texels16 = (bucket.flags & MaterialBucket::Texels16) != 0;
    const glidetexturecache::Parameters p = glidetexturecache::parametersOf(bucket.widthCode, bucket.heightCode, info ? info->mipLevels : 0, texels16,
                                      mipSkip_, mipSkipCount_);

    // Fast path: the texture selected last is still the card's source.
    if (block && block->bitmapId == bucket.bitmapId && block->frame == bucket.frame) {
        if (reload) {
            // The class has not been checked against the limit yet, hence the clamp on the index.
            ++classes_[std::size_t(std::min(p.sizeClass, LastClass))].reloadsThisFrame;
            upload(*block, bucket.bitmapId, bucket.frame, p.skip);
        }
        if (block->lastUse != frameNumber_) {
            block->lastUse = frameNumber_;
            bytesUsed_ += block->size;
            frameCounters.textureBytesInUse += block->size;
        }
        return;
    }

    // Textures the card cannot hold: larger than 256 texels a side, more than 8:1, or no class.
    if (p.sizeClass > LastClass || std::max(p.widthCode, p.heightCode) > 8 || std::abs(p.heightCode - p.widthCode) > 3 ||
        p.widthCode < 0 || p.heightCode < 0) {
        logMessage("Texture too large for TMU! Bitmap ID: %ld Frame: %ld", long(bucket.bitmapId), long(bucket.frame));
        return;
    }
    SizeClass& c = classes_[std::size_t(p.sizeClass)];
    if (c.blockCount == 0) {
        logMessage("No texture memory for bitmap ID: %ld Frame: %ld", long(bucket.bitmapId), long(bucket.frame));
        return;
    }
    gfx::glide::GrTexInfo desc;
    // Lod 0 is 256 texels on the long side and lod 8 is one. A kept size of 128 by 32 with 5
    // levels gives largeLod 1, smallLod 6 and aspect 3 + 5 - 7 = 1.
    desc.largeLod = 8 - std::max(p.widthCode, p.heightCode);
    desc.smallLod = std::min(8, desc.largeLod + p.levels);
    desc.aspectRatio = 3 + p.heightCode - p.widthCode;
    desc.format = glidetexturecache::textureFormat(info ? info->texelLayout : 0, texels16);

    block = nullptr;
    for (Block* b = c.lruHead; b; b = b->next)
        if (b->bitmapId == bucket.bitmapId && b->frame == bucket.frame) {
            block = b;
            break;
        }
    if (block) {
        if (reload) {
            ++c.reloadsThisFrame;
            upload(*block, bucket.bitmapId, bucket.frame, p.skip);
        }
        if (block->lastUse != frameNumber_) {
            // The first use in a frame adds the block's share of the class, so touching 3 of 12
            // blocks adds 0.25.
            c.demandThisFrame += 1.0f / float(c.blockCount);
            block->lastUse = frameNumber_;
            bytesUsed_ += block->size;
            frameCounters.textureBytesInUse += block->size;
        }
        // Moving the block to the tail keeps the list in order of use, on which the choice of the
        // block to evict depends.
        if (c.lruTail != block) {
            unlinkFromList(c, block);
            appendLru(c, block);
        }
    } else {
        if (c.freeHead) {
            block = c.freeHead;
            unlinkFromList(c, block);
            ++c.newThisFrame;
            c.demandThisFrame += 1.0f / float(c.blockCount);
            ++c.blocksInUse;
        } else {
            // The class has blocks and none is free, so the LRU list cannot be empty. The old id
            // is needed for unlinking and for the eviction note, so both precede the new
            // assignment. blocksInUse stays the same because one texture replaces another.
            block = c.lruHead;
            unlinkFromList(c, block);
            source_.noteEvicted(block->bitmapId, block->frame, frameNumber_);
            ++c.evictionsThisFrame;
            // An eviction counts as a whole class worth of demand, but none is added once the
            // frame's figure has passed 2.
            if (c.demandThisFrame <= 2.0f)
                c.demandThisFrame += 1.0f;
        }
        block->bitmapId = bucket.bitmapId;
        block->frame = bucket.frame;
        block->info = desc;
        // The block joins the LRU list before the upload because freeBlock, on failure, expects to
        // find it there.
        appendLru(c, block);
        if (!upload(*block, bucket.bitmapId, bucket.frame, p.skip)) {
            // Nothing reached the block: it goes back to the free list rather than claim the frame.
            freeBlock(c, block);
            return;
        }
    }
    glidetexturecache::gl().grTexSource(block->tmu, block->address, 3, &block->info);
    lastBlock_ = block;
    selectTmu(bucket, *block);
}

// Sends only state that differs from what was last sent. After a change of TMU, clamp and filter
// are sent regardless, because the remembered values describe the previous unit.
void GlideTextureCache::selectTmu(const MaterialBucket& bucket, const Block& block)
{
    const std::uint32_t clamp = bucket.flags & (MaterialBucket::ClampU | MaterialBucket::ClampV);
    bool changed = false;
    if (block.tmu != currentTmu_) {
        currentTmu_ = block.tmu;
        changed = true;
        glidetexturecache::gl().grTexCombineFunction(currentTmu_, 1);
        // Glide chains its texture units with unit 0 at the output, so the units below the
        // selected one need their combine function set as well.
        for (int u = currentTmu_ - 1; u >= 0; --u)
            glidetexturecache::gl().grTexCombineFunction(u, 2);
    }
    if (changed || clamp != currentClamp_) {
        glidetexturecache::gl().grTexClampMode(currentTmu_, (clamp & MaterialBucket::ClampU) ? 1 : 0, (clamp & MaterialBucket::ClampV) ? 1 : 0);
        currentClamp_ = clamp;
    }
    const int layout = bucket.texelFormat();
    // The sharp flag always forces point sampling; layout 1 asks for it only while no material
    // override is on.
    const bool point = (bucket.flags & MaterialBucket::SharpFilter) || (layout == 1 && !materialOverride_);
    const std::uint32_t filter = point ? 0x200u : 0u;
    if (changed || filter != filter_) {
        glidetexturecache::gl().grTexFilterMode(currentTmu_, point ? 0 : 1, point ? 0 : 1);
        filter_ = filter;
    }
}

// filter_ is updated along with the card, so selectTmu can tell whether the next bucket needs
// another mode.
bool GlideTextureCache::setFiltering(bool on)
{
    if (filter_ == 0x200 && on) {
        glidetexturecache::gl().grTexFilterMode(currentTmu_, 1, 1);
        filter_ = 0;
        return false;
    }
    if (filter_ == 0 && !on) {
        glidetexturecache::gl().grTexFilterMode(currentTmu_, 0, 0);
        filter_ = 0x200;
        return true;
    }
    return filter_ == 0;
}

// The frame number advances first, so the next use of any block counts as its first in the new
// frame. The debug page is printed before the per-frame counters it may show are cleared.
void GlideTextureCache::endFrame()
{
    ++frameNumber_;
    for (SizeClass& c : classes_) {
        // Smoothing keeps a single busy frame from moving blocks: from 0, a frame figure of 2.0
        // gives 0.6, and a second one 0.42 + 0.6 = 1.02, just over the threshold below.
        c.demand = 0.7f * c.demand + 0.3f * c.demandThisFrame;
        c.demandThisFrame = 0.0f;
    }
    if (debugScreen().isOpen())
        printDebugPage();
    for (int k = FirstClass; k <= LastClass; ++k) {
        SizeClass& c = classes_[std::size_t(k)];
        if (c.demand > 1.0f) {
            // A missing neighbour gets a huge demand, so the comparisons never choose it as a
            // donor.
            const float lower = k == FirstClass ? 3.3e38f : classes_[std::size_t(k - 1)].demand;
            const float higher = k == LastClass ? 3.3e38f : classes_[std::size_t(k + 1)].demand;
            // The neighbour in less demand is asked first, and the other only if that fails. Each
            // must lie more than 0.2 below this class, which damps blocks moving back and forth.
            // With demand 1.5, lower 1.0 and higher 1.4, a merge is tried but a split is not.
            if (higher > lower) {
                if (c.demand > lower + 0.2f && !mergeBlocks(k) && c.demand > higher + 0.2f)
                    splitBlock(k);
            } else if (c.demand > higher + 0.2f && !splitBlock(k) && c.demand > lower + 0.2f) {
                mergeBlocks(k);
            }
        }
        c.newThisFrame = c.reloadsThisFrame = c.evictionsThisFrame = 0;
    }
    std::vector<int> released;
    if (bitmaps_ && bitmaps_->getReleasedIds(released)) {
        for (int id : released)
            evictBitmap(id);
        bitmaps_->flushReleasedIds();
    }
    bytesUploaded_ = 0;
    bytesUsed_ = 0;
}

// Frees the blocks of all frames of the bitmap. Only the class that its own size and depth lead to
// is searched.
void GlideTextureCache::evictBitmap(int id)
{
    const TextureSourceInfo* info = bitmaps_ ? bitmaps_->getInfo(id) : nullptr;
    if (!info)
        return;
    const glidetexturecache::Parameters p = glidetexturecache::parametersOf(info->log2Width, info->log2Height, info->mipLevels, info->sixteenBit, mipSkip_,
                                      mipSkipCount_);
    if (p.sizeClass > LastClass)
        return;
    SizeClass& c = classes_[std::size_t(p.sizeClass)];
    for (Block* b = c.lruHead; b;) {
        // freeBlock relinks the block into the free list, so the successor has to be saved first.
        Block* next = b->next;
        if (b->bitmapId == id)
            freeBlock(c, b);
        b = next;
    }
}

// Gives class k room by cutting up the lowest block of class k + 1, which borders the end of class
// k in memory. Answers false when there is no block to spare.
bool GlideTextureCache::splitBlock(int k)
{
    if (k < FirstClass || k >= LastClass)
        return false;
    SizeClass& up = classes_[std::size_t(k + 1)];
    // The donor must keep at least one block, so a class down to its last first tries to refill
    // itself from the class above.
    if (up.blockCount <= 1)
        splitBlock(k + 1);
    if (up.blockCount <= 1)
        return false;
    Block* piece = up.first;
    unlinkFromList(up, piece);
    dropTexture(up, piece);
    --up.blockCount;
    up.first = piece->nextInMemory;

    SizeClass& c = classes_[std::size_t(k)];
    const std::uint32_t a = std::uint32_t(c.blockSize);
    std::vector<Block*> pieces{piece};
    // Cuts off one block size at a time; the last piece keeps any surplus. A 96 byte block of
    // class 6 becomes three of 32 for class 5. If nodes run out, the last piece simply stays
    // larger.
    while (freeNodes_ && piece->size >= 2 * a) {
        const std::uint32_t offset = piece->address % PageSize;
        std::uint32_t restAddress = 0;
        if (offset + 2 * a <= PageSize) {
            restAddress = piece->address + a;
        } else {
            // A piece reaching over a page boundary is cut at the boundary, provided what lies
            // beyond still makes a full block.
            const std::uint32_t boundary = (piece->address + piece->size - 1) / PageSize * PageSize;
            if (boundary <= piece->address || piece->address + piece->size - boundary < a)
                break;
            restAddress = boundary;
        }
        Block* rest = takeNode();
        rest->tmu = piece->tmu;
        rest->address = restAddress;
        rest->size = piece->address + piece->size - restAddress;
        piece->size = restAddress - piece->address;
        insertAfterInMemory(piece, rest);
        pieces.push_back(rest);
        piece = rest;
    }
    // The pieces are in address order and lie above the blocks of class k, so the final one
    // becomes its last.
    for (Block* b : pieces) {
        appendFree(c, b);
        ++c.blockCount;
        if (!c.first)
            c.first = b;
        c.last = b;
    }
    return true;
}

// The reverse of splitBlock: joins the highest blocks of class k - 1 into one free block, which
// becomes the lowest of class k.
bool GlideTextureCache::mergeBlocks(int k)
{
    if (k <= FirstClass || k > LastClass)
        return false;
    SizeClass& down = classes_[std::size_t(k - 1)];
    SizeClass& c = classes_[std::size_t(k)];
    const std::uint32_t b = std::uint32_t(c.blockSize);
    const std::uint32_t smaller = std::uint32_t(down.blockSize);
    // The least number of blocks worth joining: 3 when 32 byte blocks make one of 96. The donor
    // must own more than this, and may first try to refill itself from the class below.
    const int e = std::max(2, int((b + smaller - 1) / smaller));
    if (down.blockCount <= e)
        mergeBlocks(k - 1);
    if (down.blockCount <= e || !down.last)
        return false;
    Block* start = down.last;
    std::uint32_t total = start->size;
    int merged = 1;
    // Walks down from the last block until the run is large enough and lies within one page.
    // Nothing in this class pair is changed yet, so reaching the first block or another TMU can
    // simply give up.
    while (total < b || start->address % PageSize + total > PageSize) {
        Block* before = start->previousInMemory;
        if (start == down.first || !before || before->tmu != start->tmu)
            return false;
        start = before;
        total += start->size;
        ++merged;
    }
    Block* last = down.last;
    down.last = start->previousInMemory;
    // The run collapses into its lowest block. The nodes above it leave both lists and return to
    // the pool; the successor and the end test are read beforehand because returnNode wipes the
    // links.
    for (Block* n = start->nextInMemory; n;) {
        Block* next = n->nextInMemory;
        const bool end = n == last;
        unlinkFromList(down, n);
        dropTexture(down, n);
        removeFromMemory(n);
        returnNode(n);
        if (end)
            break;
        n = next;
    }
    unlinkFromList(down, start);
    dropTexture(down, start);
    start->size = total;
    down.blockCount -= merged;
    appendFree(c, start);
    c.first = start;
    ++c.blockCount;
    if (!c.last)
        c.last = start;
    return true;
}
