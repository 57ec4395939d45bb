/*
 * Answers texture requests with surfaces, reusing them as long as possible. getTexture searches
 * the generations from newest to oldest, then the dead pool for a surface of the same shape to
 * refill, and creates one only when both fail. endFrame pools the oldest generation, evicts
 * released bitmaps, trims the pool and turns the ring of generations. storage_ owns the entries,
 * which move between the free list, the generations and the pool by relinking, so an entry may be
 * in only one list at a time. A provider must be attached before textures can be had.
 */
#include "render/DirectXTextureCache.h"

#include "core/CrashBox.h"
#include "core/MonoScreen.h"
#include "platform/gfx/Surface.h"
#include "render/TextureBitmapSource.h"
#include "render/TextureSurfaceProvider.h"

#include <algorithm>
#include <string>

// The pool size is raised to at least 1 because endFrame divides by it.
DirectXTextureCache::DirectXTextureCache(int deadPoolLifeTime, int deadPoolSize)
    : lifeTime_(deadPoolLifeTime), poolSize_(std::max(1, deadPoolSize))
{
    for (int i = 0; i < 128; ++i)
        freeEntry(newEntry());
    remembered_ = this;
}

DirectXTextureCache::~DirectXTextureCache()
{
    if (remembered_ == this)
        remembered_ = nullptr;
    // Going through storage_ reaches the surfaces of all lists. Entries on the free list have a
    // null surface, so none is released twice.
    for (const auto& e : storage_)
        if (e->surface)
            e->surface->release();
}

void DirectXTextureCache::attach(TextureSurfaceProvider* provider, TextureBitmapSource* bitmaps)
{
    provider_ = provider;
    bitmaps_ = bitmaps;
}

void DirectXTextureCache::unlink(List& list, Entry* e)
{
    // The caller must pass the list that really holds e: for a first entry it is that list's head
    // which moves on.
    if (e->prev)
        e->prev->next = e->next;
    else
        list.head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    e->next = e->prev = nullptr;
}

void DirectXTextureCache::pushFront(List& list, Entry* e)
{
    e->prev = nullptr;
    e->next = list.head;
    if (list.head)
        list.head->prev = e;
    list.head = e;
}

DirectXTextureCache::Entry* DirectXTextureCache::newEntry()
{
    if (free_.head) {
        Entry* e = free_.head;
        unlink(free_, e);
        return e;
    }
    storage_.push_back(std::make_unique<Entry>());
    return storage_.back().get();
}

// The entry must be unlinked already, since the reset also wipes its links and would cut off the
// rest of a list.
void DirectXTextureCache::freeEntry(Entry* e)
{
    if (e->surface)
        e->surface->release();
    *e = Entry{};
    pushFront(free_, e);
}

void DirectXTextureCache::toDeadPool(Entry* e)
{
    // Textures beyond 256 texels have no size class: they are released instead of pooled.
    if (e->widthCode >= sizeCodes || e->heightCode >= sizeCodes) {
        freeEntry(e);
        return;
    }
    // The entry keeps its bitmap id and frame in the pool, so whereIs can still find it. The count
    // must follow the list exactly, as trimming and the debug page read it instead of walking the
    // entries.
    Cell& cell = dead_[e->widthCode][e->heightCode];
    pushFront(cell.list, e);
    ++cell.count;
}

gfx::Surface* DirectXTextureCache::getTexture(const TextureRequest& request)
{
    if (request.bitmapId == 0xFFFF || !provider_)
        return nullptr;
    // The mask needs hashCount to be a power of two. Frames of one bitmap share a bucket, which
    // lets evictBitmap search a single list per generation.
    const int hash = request.bitmapId & (hashCount - 1);
    for (int age = 0; age < generationCount; ++age) {
        List& list = generation(age)[std::size_t(hash)];
        for (Entry* e = list.head; e; e = e->next) {
            if (e->bitmapId != request.bitmapId || e->frame != request.frame)
                continue;
            // A hit returns to the newest generation, which keeps it out of the pool. An entry not
            // requested again ages by one with each endFrame and is pooled by the
            // generationCount-th.
            if (age > 0) {
                unlink(list, e);
                pushFront(generation(0)[std::size_t(hash)], e);
            }
            return checked(e, request);
        }
    }

    const TextureSourceInfo* info = bitmaps_ ? bitmaps_->getInfo(request.bitmapId) : nullptr;
    int skip = 0, kept = 0;
    if (info)
        provider_->splitMipLevels(*info, skip, kept);
    const std::uint8_t layout = info ? info->texelLayout : 0;
    const bool compressed = info && info->compressed;
    // Size codes outside the table have no cell to index, and without bitmap information there is
    // nothing to compare a pooled surface with.
    if (info && request.widthCode < sizeCodes && request.heightCode < sizeCodes) {
        Cell& cell = dead_[request.widthCode][request.heightCode];
        for (Entry* e = cell.list.head; e; e = e->next) {
            // The surface is refilled, not rebuilt, so layout, mip levels and compression must
            // match; width and height already do by the choice of cell.
            if (e->texelLayout != layout || e->skip != skip || e->kept != kept || e->compressed != compressed)
                continue;
            unlink(cell.list, e);
            --cell.count;
            cell.lastTaken = frame_;
            e->bitmapId = request.bitmapId;
            e->frame = request.frame;
            // The entry now stands for another texture, whose failure deserves its own log line.
            e->loggedNull = false;
            if (e->surface)
                provider_->reloadTextureSurface(e->surface, request.bitmapId, request.frame);
            pushFront(generation(0)[std::size_t(hash)], e);
            return checked(e, request);
        }
    }

    Entry* e = newEntry();
    e->bitmapId = request.bitmapId;
    e->frame = request.frame;
    e->texelLayout = layout;
    e->skip = std::uint8_t(skip);
    e->kept = std::uint8_t(kept);
    e->widthCode = request.widthCode;
    e->heightCode = request.heightCode;
    e->compressed = compressed;
    e->surface = provider_->createTextureSurface(request.bitmapId, request.frame);
    // The entry is linked even when creation failed, so further requests find it in the
    // generations and get null without another attempt or log line.
    pushFront(generation(0)[std::size_t(hash)], e);
    if (!e->surface) {
        logMessage("Texture %d frame %d could not be made; drawn untextured\n", request.bitmapId, request.frame);
        e->loggedNull = true;
    }
    return e->surface;
}

gfx::Surface* DirectXTextureCache::checked(Entry* e, const TextureRequest& request)
{
    if (!e->surface) {
        if (!e->loggedNull) {
            logMessage("Texture %d frame %d could not be made; drawn untextured\n", request.bitmapId, request.frame);
            e->loggedNull = true;
        }
        return nullptr;
    }
    if (!(request.flags & reloadFlag))
        return e->surface;
    const TextureSourceInfo* info = bitmaps_ ? bitmaps_->getInfo(request.bitmapId) : nullptr;
    gfx::SurfaceDesc desc;
    e->surface->getSurfaceDesc(&desc);
    const std::uint32_t levels = (desc.flags & gfx::kSdMipMapCount) ? desc.mipMapCount : 1;
    // The surface is kept if it still fits the bitmap: width 256 with skip 1 must be 128 wide, and
    // kept 3 means four levels, as the top level is not counted in kept.
    if (info && desc.width == (info->width >> e->skip) && desc.height == (info->height >> e->skip) &&
        levels == std::uint32_t(e->kept) + 1) {
        // Restoring gives a lost surface its memory back but not its texels, so the reload has to
        // follow. If restoring fails, the entry keeps the surface and the next reload request
        // tries again.
        if (e->surface->isLost() == gfx::kSurfaceLost) {
            const gfx::Result r = e->surface->restore();
            if (gfx::failed(r)) {
                provider_->reportFailure("Unable to Restore Texture Surface!", r);
                return nullptr;
            }
        }
        provider_->reloadTextureSurface(e->surface, request.bitmapId, request.frame);
        return e->surface;
    }
    // A surface of the wrong shape cannot be refilled. Should its replacement fail, the entry
    // holds null and the next request logs it.
    e->surface->release();
    e->surface = provider_->createTextureSurface(request.bitmapId, request.frame);
    return e->surface;
}

void DirectXTextureCache::endFrame()
{
    // This table must be empty before the ring turns, or its leftovers would pass as freshly used
    // entries.
    Generation& oldest = generation(generationCount - 1);
    for (List& list : oldest)
        while (Entry* e = list.head) {
            unlink(list, e);
            toDeadPool(e);
        }
    std::vector<int> released;
    // The ids are flushed only after their entries have left the generations, so a later request
    // for the same id cannot hit the old surface. The surfaces themselves go to the pool for
    // reuse.
    if (bitmaps_ && bitmaps_->getReleasedIds(released)) {
        for (int id : released)
            evictBitmap(id);
        bitmaps_->flushReleasedIds();
    }
    for (auto& row : dead_)
        for (Cell& cell : row) {
            if (cell.count <= 0)
                continue;
            const int idle = frame_ - cell.lastTaken;
            int drop = 0;
            // With poolSize_ 4, a cell of 10 drops 10 / 4 = 2 surfaces for its size alone.
            // Dropping starts at the head, so the most recently pooled surface goes first.
            if (cell.count > 3)
                drop = cell.count / poolSize_ + (idle > lifeTime_ ? 1 : 0);
            else
                drop = idle > 16 * lifeTime_ ? 1 : 0;
            for (; drop > 0 && cell.list.head; --drop) {
                Entry* e = cell.list.head;
                unlink(cell.list, e);
                --cell.count;
                freeEntry(e);
            }
        }
    // The emptied oldest table becomes the newest.
    base_ = (base_ + generationCount - 1) % generationCount;
    // Printed after the trimming, so the counts are those the pool is left with.
    if (debugScreen().isOpen())
        printCellCounts();
}

void DirectXTextureCache::evictBitmap(int bitmapId)
{
    const int hash = bitmapId & (hashCount - 1);
    for (int age = 0; age < generationCount; ++age) {
        List& list = generation(age)[std::size_t(hash)];
        for (Entry* e = list.head; e;) {
            // The successor is read first because unlink clears e->next and pooling links e into
            // another list.
            Entry* next = e->next;
            if (e->bitmapId == bitmapId) {
                unlink(list, e);
                toDeadPool(e);
            }
            e = next;
        }
    }
}

// Answers the generation's age with 0 as the newest, generationCount for the dead pool, or -1 when
// not found. The pool is searched cell by cell, since an id does not tell the size.
int DirectXTextureCache::whereIs(int bitmapId, int frame) const
{
    const int hash = bitmapId & (hashCount - 1);
    for (int age = 0; age < generationCount; ++age)
        for (const Entry* e = generation(age)[std::size_t(hash)].head; e; e = e->next)
            if (e->bitmapId == bitmapId && e->frame == frame)
                return age;
    for (const auto& row : dead_)
        for (const Cell& cell : row)
            for (const Entry* e = cell.list.head; e; e = e->next)
                if (e->bitmapId == bitmapId && e->frame == frame)
                    return generationCount;
    return -1;
}

int DirectXTextureCache::deadPoolCount(int widthCode, int heightCode) const
{
    if (widthCode < 0 || heightCode < 0 || widthCode >= sizeCodes || heightCode >= sizeCodes)
        return 0;
    return dead_[std::size_t(widthCode)][std::size_t(heightCode)].count;
}

namespace {

// Code page 437 box drawing.
constexpr char Vertical = '\xBA';
constexpr char ThinVertical = '\xB3';
constexpr int CellWidth = 8;
// This is the index of the last column, so a line has BoxWidth + 1 characters.
constexpr int BoxWidth = 1 + DirectXTextureCache::sizeCodes * CellWidth; // the right border's column

std::string ruleLine(char left, char fill, char join, char right)
{
    std::string line(std::size_t(BoxWidth + 1), fill);
    line.front() = left;
    line.back() = right;
    for (int k = 1; k < DirectXTextureCache::sizeCodes; ++k)
        line[std::size_t(k * CellWidth)] = join;
    return line;
}

// Separators stand in the same columns as the joins of ruleLine, so the box lines meet.
std::string rowLine(bool header)
{
    std::string line(std::size_t(BoxWidth + 1), ' ');
    line.front() = line.back() = Vertical;
    for (int k = 0; k < DirectXTextureCache::sizeCodes; ++k) {
        if (k > 0)
            line[std::size_t(k * CellWidth)] = ThinVertical;
        if (header)
            line[std::size_t(k * CellWidth + 4)] = char('0' + k);
        else
            line.replace(std::size_t(k * CellWidth + 2), 5, "xxxxx");
    }
    return line;
}

} // namespace

DirectXTextureCache* DirectXTextureCache::remembered_ = nullptr;

MonoScreen& DirectXTextureCache::debugScreen()
{
    // One screen, made on first use, serves all caches, so their debug pages overwrite each other.
    static MonoScreen screen;
    return screen;
}

void DirectXTextureCache::printDebugPage()
{
    MonoScreen& screen = debugScreen();
    screen.open();
    screen.clear();
    screen.setCursor(0, 0);
    // Title in the top border, the height codes, then a row of fields per width code.
    std::string top = ruleLine('\xC9', '\xCD', '\xD1', '\xBB');
    const std::string title = " DirectX Texture Cache Info ";
    top.replace((top.size() - title.size()) / 2, title.size(), title);
    std::vector<std::string> lines{top, rowLine(true)};
    for (int row = 0; row < sizeCodes; ++row) {
        lines.push_back(ruleLine('\xC7', '\xC4', '\xC5', '\xB6'));
        lines.push_back(rowLine(false));
    }
    lines.push_back(ruleLine('\xC8', '\xCD', '\xCF', '\xBC'));
    for (const std::string& line : lines)
        screen.printf("%s\n", line.c_str());
}

void DirectXTextureCache::clearDebugPage()
{
    debugScreen().clear();
    debugScreen().close();
}

void DirectXTextureCache::printCellCounts()
{
    MonoScreen& screen = debugScreen();
    for (int w = 0; w < sizeCodes; ++w)
        for (int h = 0; h < sizeCodes; ++h) {
            // Rows 0 to 2 hold the title, header and first rule, so width code 0 is on row 3 and
            // code 1 on row 5. The column matches the placeholder of rowLine, and five digits
            // cover it fully: 12 prints as 00012.
            screen.setCursor(2 + h * CellWidth, 3 + w * 2);
            screen.printf("%5.5ld", static_cast<long>(dead_[std::size_t(w)][std::size_t(h)].count));
        }
}

void printTextureCacheDebugPage()
{
    // Does nothing when no cache is remembered.
    if (DirectXTextureCache* cache = DirectXTextureCache::remembered())
        cache->printDebugPage();
}

void clearTextureCacheDebugPage()
{
    if (DirectXTextureCache* cache = DirectXTextureCache::remembered())
        cache->clearDebugPage();
}
