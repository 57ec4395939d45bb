/*
 * Serves bitmaps and their infos from two sources that share one id range: archive entries below
 * 8000 and bitmaps held in memory from 8000 up. readBitmap and readFrame branch on the id, then
 * turn to the rasterizer when the info marks an archive bitmap compressed, so the infos must be
 * loaded before such bitmaps are recognised. An in-memory slot goes from Free to InUse to Released
 * and back to Free through allocTextureId, releaseTextureId and flushReleasedIds. The word handed
 * out at allocation must accompany later changes, which keeps a stale holder from touching a
 * reused id.
 */
#include "scene/BitmapManager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "core/LogPalette.h"
#include "core/ScalarMath.h"
#include "core/window/Framework.h"
#include "core/detail/LittleEndian.h"
#include "platform/win/FileSystem.h"
#include "render/DirectDrawRasterizer.h"
#include "scene/BitmapConversion.h"
#include "scene/StoredBitmap.h"

BitmapManager* currentBitmapManager = nullptr;

namespace {

// Counts slots that are not Free, over every manager, so a released id still counts until it is
// flushed. The reserved id is left out, which is why the counting loops stop before it.
int memoryTexturesInUse = 0;

std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

} // namespace

BitmapManager::BitmapManager(std::string bitmapPath, std::string infoPath, bool writable)
    : writable_(writable), bitmapPath_(std::move(bitmapPath)), infoPath_(std::move(infoPath)),
      infos_(BitmapInfo::IdCount), textureInfos_(BitmapInfo::IdCount)
{
    // Needs infos_ at its full size, which the initialiser list has already given it; also marks
    // the reserved slot.
    resetTextureIds();
    if (!writable_) {
        loadInfos(infoPath_);
        return;
    }
    // Set before the open so that archive() does not try again read-only if this open fails.
    archiveTried_ = true;
    auto archive = std::make_unique<FlexFile>(bitmapPath_.c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                                              archiveIdCount, 1);
    if (archive->isOpen())
        archive_ = std::move(archive);
    else
        logMessage("Unable to open bitmap archive %s for writing\n", bitmapPath_.c_str());
    if (win::fileExists(infoPath_.c_str()))
        loadInfos(infoPath_);
}

BitmapManager::~BitmapManager()
{
    if (currentBitmapManager == this)
        currentBitmapManager = nullptr;
    // Takes this manager's remaining slots, released ones included, out of the count shared with
    // other managers.
    for (int id = firstMemoryTextureId; id < reservedTextureId; ++id)
        if (textures_[static_cast<std::size_t>(id - firstMemoryTextureId)].state != Slot::Free)
            --memoryTexturesInUse;
}

int BitmapManager::texturesInUse()
{
    return memoryTexturesInUse;
}

// Starts from a clean state on each call, so a failed reload leaves no infos from the previous
// archive. The clear covers the in-memory ids as well, while the load fills archive ids only. A
// missing file returns with infoFailed_ false; a file that is there but does not open sets it and
// keeps the refusal for reportUnusableArchives.
void BitmapManager::loadInfos(const std::string& infoPath)
{
    std::fill(infos_.begin(), infos_.end(), BitmapInfo{});
    infosLoaded_ = false;
    infoFailed_ = false;
    infoRefusal_.clear();
    // Lets go of the archive held by an earlier load before the file is opened again.
    infoArchive_.reset();
    if (!win::fileExists(infoPath.c_str()))
        return;   // a texture set that is not installed has no infos
    auto opened = std::make_unique<FlexFile>(
        infoPath.c_str(), writable_ ? win::GENERIC_READ | win::GENERIC_WRITE : win::GENERIC_READ, 0, 1);
    if (!opened->isOpen()) {
        logMessage("Unable to open bitmap info archive %s\n", infoPath.c_str());
        infoFailed_ = true;
        infoRefusal_ = opened->refusal();
        return;
    }
    FlexFile& infos = *opened;
    std::uint8_t record[BitmapInfo::StoredSize];
    for (int id = 0; id < archiveIdCount; ++id) {
        if (infos.entrySize(id) <= 0)
            continue;
        // A short entry leaves the id without an info.
        if (infos.readEntry(id, record, BitmapInfo::StoredSize, 0) == static_cast<std::int32_t>(BitmapInfo::StoredSize))
            infos_[static_cast<std::size_t>(id)].read(record);
    }
    infosLoaded_ = true;
    // A read-only manager lets the archive close when this function returns, as the cache now
    // holds what it needs.
    if (writable_)
        infoArchive_ = std::move(opened);
}

const BitmapInfo* BitmapManager::getInfo(int id) const
{
    if (id < 0 || id >= BitmapInfo::IdCount)
        return nullptr;
    const BitmapInfo& info = infos_[static_cast<std::size_t>(id)];
    return info.valid ? &info : nullptr;
}

const TextureSourceInfo* BitmapManager::getInfo(int id)
{
    // The cast picks the const overload, which does the range and validity checks; without it this
    // function would call itself.
    const BitmapInfo* info = static_cast<const BitmapManager*>(this)->getInfo(id);
    if (!info)
        return nullptr;
    // The result lives in a per-id slot rewritten on each call, so the returned pointer stays
    // usable after return but shows the values of the latest call for that id.
    TextureSourceInfo& out = textureInfos_[static_cast<std::size_t>(id)];
    out = textureSourceInfo(*info);
    return &out;
}

int BitmapManager::frameCount(int id) const
{
    const BitmapInfo* info = getInfo(id);
    return info ? info->frameCount : 0;
}

void BitmapManager::reportUnusableArchives()
{
    // Calling archive() first matters: in a read-only manager that is what attempts the open and
    // fills archiveRefusal_.
    if (!archive())
        FileProblems::reportUnlessMissing(bitmapPath_, archiveRefusal_);
    if (infoFailed_)
        FileProblems::reportUnlessMissing(infoPath_, infoRefusal_);
}

// Makes at most one attempt to open the file, remembered in archiveTried_. After a failure, or
// when the file was missing, later calls return null without looking at the disk again.
FlexFile* BitmapManager::archive()
{
    if (!archiveTried_) {
        archiveTried_ = true;
        if (win::fileExists(bitmapPath_.c_str())) {
            auto archive = std::make_unique<FlexFile>(bitmapPath_.c_str(), win::GENERIC_READ, 0, 1);
            if (archive->isOpen())
                archive_ = std::move(archive);
            else
                archiveRefusal_ = archive->refusal();
        }
    }
    return archive_.get();
}

bool BitmapManager::isEntryEmpty(int id)
{
    FlexFile* file = archive();
    return !file || id < 0 || file->entrySize(id) <= 0;
}

// Falls back to entry 0 for an empty entry but not for a negative id, which gives an empty result.
// reportFallback prints the id that was asked for before it is replaced.
std::vector<std::uint8_t> BitmapManager::readEntry(int id, bool reportFallback)
{
    FlexFile* file = archive();
    if (!file || id < 0)
        return {};
    if (file->entrySize(id) <= 0) {
        if (reportFallback)
            std::printf("Texture %d\n", id);
        id = 0;
    }
    const std::int32_t size = file->entrySize(id);
    if (size <= 0)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Cuts the buffer to the bytes really read; a negative result counts as 0 and gives an empty
    // vector.
    bytes.resize(static_cast<std::size_t>(std::max(file->readEntry(id, bytes.data(), size, 0), 0)));
    return bytes;
}

bool BitmapManager::isCompressedArchiveId(int id) const
{
    const BitmapInfo* info = getInfo(id);
    return id < archiveIdCount && info && info->compressed;
}

std::vector<std::uint8_t> BitmapManager::compressedFrame(int id, int frame)
{
    DirectDrawRasterizer* rasterizer = currentDirectXRasterizer();
    return rasterizer ? rasterizer->readBitmapFrame(id, frame) : std::vector<std::uint8_t>{};
}

// Rebuilds a bitmap in the stored layout (header, frame table, frames) from frames the rasterizer
// returns one at a time. A first pass fetches them all, because the header needs the largest width
// and height; one unreadable frame makes the whole result empty. An info with frame count 0 is
// treated as having one frame.
std::vector<std::uint8_t> BitmapManager::compressedBitmap(int id, const BitmapInfo& info)
{
    const int count = std::max<int>(info.frameCount, 1);
    std::vector<std::vector<std::uint8_t>> frames;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (int f = 0; f < count; ++f) {
        std::vector<std::uint8_t> frame = compressedFrame(id, f);
        BitmapFrameHeader header;
        if (!header.read(frame) || header.width < 0 || header.height < 0)
            return {};
        width = std::max(width, static_cast<std::uint32_t>(header.width));
        height = std::max(height, static_cast<std::uint32_t>(header.height));
        frames.push_back(std::move(frame));
    }
    // Frame 0 decides the texel size for all the frames.
    const bool sixteen = (detail::loadU32(frames[0], 0) & BitmapFrameHeader::Pixels16) != 0;
    std::vector<std::uint8_t> out(BitmapHeader::Size + BitmapHeader::FrameEntrySize * frames.size(), 0);
    detail::storeU16(out, 0, static_cast<std::uint16_t>(width));
    out[2] = info.mipLevels;
    detail::storeU16(out, 4, static_cast<std::uint16_t>(height));
    detail::storeU16(out, 8, static_cast<std::uint16_t>(frames.size()));
    // Packs the last frame index from bit 24, the height's log from bit 16 and the width's log
    // from bit 12. Three frames of at most 256 by 64 give 2 << 24 | 6 << 16 | 8 << 12 =
    // 0x02068000.
    detail::storeU32(out, 12,
                     (static_cast<std::uint32_t>(frames.size() - 1) << 24) |
                         (static_cast<std::uint32_t>(floorLog2(width)) << 12) | (static_cast<std::uint32_t>(floorLog2(height)) << 16));
    for (std::size_t f = 0; f < frames.size(); ++f) {
        BitmapFrameHeader header;
        header.read(frames[f]);
        std::uint64_t size = BitmapFrameHeader::Size + 4ull * static_cast<std::uint64_t>(header.height);
        // The loop includes level 0, so mipLevels 0 still counts the full-size texels. An 8 by 8
        // frame of 16-bit texels with mipLevels 2 takes 20 + 32 bytes of header and row table,
        // then (64 + 16 + 4) * 2 = 168, in all 220. A side shifted down to 0 makes its level add
        // nothing.
        for (int k = 0; k <= info.mipLevels; ++k)
            size += (static_cast<std::uint64_t>(header.width) >> k) * (static_cast<std::uint64_t>(header.height) >> k) *
                    (sixteen ? 2 : 1);
        // The frame as stored by the back end, cut or padded to the size its levels give.
        frames[f].resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1u << 28)), 0);
        const std::size_t entry = BitmapHeader::Size + f * BitmapHeader::FrameEntrySize;
        // The current end of out is where this frame will start, so the entry has to be written
        // before the insert.
        detail::storeU32(out, entry, static_cast<std::uint32_t>(out.size()));
        detail::storeU32(out, entry + 4, static_cast<std::uint32_t>(frames[f].size()));
        out.insert(out.end(), frames[f].begin(), frames[f].end());
    }
    return out;
}

std::vector<std::uint8_t> BitmapManager::readBitmap(int id)
{
    if (id >= firstMemoryTextureId) {
        const std::vector<std::uint8_t>* stored = getMemoryBitmap(id);
        return stored ? *stored : std::vector<std::uint8_t>{};
    }
    // A compressed id does not fall back to entry 0; without a rasterizer the result is empty.
    if (isCompressedArchiveId(id))
        return compressedBitmap(id, *std::as_const(*this).getInfo(id));
    return readEntry(id, false);
}

std::vector<std::uint8_t> BitmapManager::readFrame(int id, int frame)
{
    if (id < firstMemoryTextureId && isCompressedArchiveId(id))
        return compressedFrame(id, frame);
    return readFrameRaw(id, frame);
}

std::vector<std::uint8_t> BitmapManager::readFrameRaw(int id, int frame)
{
    if (id >= firstMemoryTextureId) {
        const std::vector<std::uint8_t>* stored = getMemoryBitmap(id);
        const std::span<const std::uint8_t> bytes = stored ? StoredBitmap::frame(*stored, frame) : std::span<const std::uint8_t>{};
        return StoredBitmap::rowsInside(bytes) ? copyOf(bytes) : std::vector<std::uint8_t>{};
    }
    const std::vector<std::uint8_t> bitmap = readEntry(id, true);
    const std::span<const std::uint8_t> bytes = StoredBitmap::frame(bitmap, frame);
    BitmapHeader header;
    header.read(bitmap);
    // Bit 0 of the bitmap's flags waives the row table check for archive frames; in-memory frames
    // above are always checked.
    if (!(header.flags & 1) && !StoredBitmap::rowsInside(bytes))
        return {};
    // The span points into the local bitmap, so the bytes must be copied out before it is
    // destroyed.
    return copyOf(bytes);
}

bool BitmapManager::readHeaders(int id, int frame, BitmapHeader& header, BitmapFrameHeader& frameHeader)
{
    std::vector<std::uint8_t> bitmap;
    if (id >= firstMemoryTextureId) {
        // The emptiness test keeps readEntry from falling back, so a missing texture fails here
        // instead of yielding the headers of entry 0.
        if (const std::vector<std::uint8_t>* stored = getMemoryBitmap(id))
            bitmap = *stored;
    } else if (!isEntryEmpty(id)) {
        bitmap = readEntry(id, false);
    }
    BitmapHeader readHeader;
    BitmapFrameHeader readFrameHeader;
    if (!readHeader.read(bitmap) || !readFrameHeader.read(StoredBitmap::frame(bitmap, frame)))
        return false;
    // The outputs are written only once both headers have been read, so a false result leaves the
    // caller's values unchanged.
    header = readHeader;
    frameHeader = readFrameHeader;
    return true;
}

// An unreadable bitmap or an id out of range leaves the existing info as it was.
void BitmapManager::setInfo(int id, std::span<const std::uint8_t> bitmap, const BitmapFrameHeader& frameHeader)
{
    BitmapHeader header;
    if (id < 0 || id >= BitmapInfo::IdCount || !header.read(bitmap))
        return;
    infos_[static_cast<std::size_t>(id)] = StoredBitmap::describe(header, frameHeader);
}

std::vector<std::uint8_t> BitmapManager::readFrameMip(int id, int frame, int level)
{
    if (id >= firstMemoryTextureId)
        return copyOf(getMipLevel(id, frame, level));
    // Reads the raw entry for compressed ids too, without turning to the rasterizer.
    const std::vector<std::uint8_t> bitmap = readEntry(id, true);
    BitmapHeader header;
    header.read(bitmap);
    const std::span<const std::uint8_t> bytes = StoredBitmap::frame(bitmap, frame);
    const std::optional<std::size_t> offset = StoredBitmap::mipOffset(bytes, level, (header.flags & 1) != 0);
    return offset ? copyOf(bytes.subspan(*offset)) : std::vector<std::uint8_t>{};
}

// Returns a view into the slot's own bytes, not a copy. It holds only until the id is given
// another bitmap, released or reset, so callers that keep the data must copy it, as readFrameMip
// does.
std::span<const std::uint8_t> BitmapManager::getMipLevel(int id, int frame, int level)
{
    const std::vector<std::uint8_t>* stored = getMemoryBitmap(id);
    if (!stored)
        return {};
    BitmapHeader header;
    header.read(*stored);
    const std::span<const std::uint8_t> bytes = StoredBitmap::frame(*stored, frame);
    const std::optional<std::size_t> offset = StoredBitmap::mipOffset(bytes, level, (header.flags & 1) != 0);
    return offset ? bytes.subspan(*offset) : std::span<const std::uint8_t>{};
}

void BitmapManager::resetTextureIds()
{
    // Has to run before the slots are overwritten, since their states tell how many to take off
    // the count. nextWord_ is not restarted, so words from before the reset match no later
    // allocation.
    for (int id = firstMemoryTextureId; id < reservedTextureId; ++id)
        if (textures_[static_cast<std::size_t>(id - firstMemoryTextureId)].state != Slot::Free)
            --memoryTexturesInUse;
    for (MemoryTexture& texture : textures_)
        texture = MemoryTexture{};
    for (int id = firstMemoryTextureId; id < BitmapInfo::IdCount; ++id)
        infos_[static_cast<std::size_t>(id)] = BitmapInfo{};
    released_.clear();
    textures_[reservedTextureId - firstMemoryTextureId].state = Slot::InUse;
}

bool BitmapManager::isTextureIdInUse(int id) const
{
    const int index = id - firstMemoryTextureId;
    return index >= 0 && index < memoryTextureIdCount && id != reservedTextureId &&
           textures_[static_cast<std::size_t>(index)].state == Slot::InUse;
}

// Hands out the lowest free id; on failure word is left untouched. If id 8000 is allocated with
// word 1, released, flushed and allocated again with word 2, a late call with word 1 has no
// effect.
int BitmapManager::allocTextureId(std::uint32_t& word)
{
    for (int id = firstMemoryTextureId; id < reservedTextureId; ++id) {
        MemoryTexture& texture = textures_[static_cast<std::size_t>(id - firstMemoryTextureId)];
        if (texture.state != Slot::Free)
            continue;
        texture.state = Slot::InUse;
        texture.word = nextWord_++;
        texture.bitmap.clear();
        word = texture.word;
        ++memoryTexturesInUse;
        return id;
    }
    logMessage("Out of in memory texture ids!");
    return -1;
}

BitmapManager::MemoryTexture* BitmapManager::slotInUse(int id, std::uint32_t word)
{
    if (!isTextureIdInUse(id))
        return nullptr;
    MemoryTexture& texture = textures_[static_cast<std::size_t>(id - firstMemoryTextureId)];
    return texture.word == word ? &texture : nullptr;
}

void BitmapManager::releaseTextureId(int id, std::uint32_t word)
{
    MemoryTexture* texture = slotInUse(id, word);
    if (!texture)
        return;
    // From here getMemoryBitmap returns null and a second release is ignored, so the id is queued
    // once. Its info stays until the flush.
    texture->state = Slot::Released;
    texture->bitmap.clear();
    // clear() alone would keep the capacity; this asks for the memory back while the slot waits.
    texture->bitmap.shrink_to_fit();
    released_.push_back(id);
}

void BitmapManager::setMemoryBitmap(int id, std::uint32_t word, std::vector<std::uint8_t> bytes)
{
    MemoryTexture* texture = slotInUse(id, word);
    if (!texture)
        return;
    BitmapInfo& info = infos_[static_cast<std::size_t>(id)];
    // Clearing first keeps fields of an earlier bitmap from lingering. The info is then described
    // from bytes before they are moved away.
    info = BitmapInfo{};
    if (StoredBitmap::describe(bytes, info))
        info.mipLevels = 0;
    texture->bitmap = std::move(bytes);
}

const std::vector<std::uint8_t>* BitmapManager::getMemoryBitmap(int id) const
{
    if (!isTextureIdInUse(id))
        return nullptr;
    const MemoryTexture& texture = textures_[static_cast<std::size_t>(id - firstMemoryTextureId)];
    return texture.bitmap.empty() ? nullptr : &texture.bitmap;
}

// Appends to ids without emptying the queue; the result tells whether the queue holds ids, not
// whether ids was empty before.
bool BitmapManager::getReleasedIds(std::vector<int>& ids)
{
    ids.insert(ids.end(), released_.begin(), released_.end());
    return !released_.empty();
}

// Makes the ids available to allocTextureId again, so the caches must have dropped their textures
// first, or they could show an old texture under a reused id.
int BitmapManager::flushReleasedIds()
{
    for (int id : released_) {
        textures_[static_cast<std::size_t>(id - firstMemoryTextureId)] = MemoryTexture{};
        infos_[static_cast<std::size_t>(id)] = BitmapInfo{};
        --memoryTexturesInUse;
    }
    const int count = static_cast<int>(released_.size());
    released_.clear();
    return count;
}

std::vector<std::uint8_t> BitmapManager::convertTo1555(std::span<const std::uint8_t> bitmap)
{
    const win::LOGPALETTE* palette = ::frameworkPalette;
    if (!palette)
        return {};
    // The conversion gives an empty result for a palette of fewer than 256 entries.
    return BitmapConversion::to1555(bitmap, std::span<const win::PALETTEENTRY>(palette->entries(), palette->palNumEntries));
}

std::vector<std::uint8_t> BitmapManager::convert565To1555(std::span<const std::uint8_t> bitmap)
{
    return BitmapConversion::from565To1555(bitmap);
}
