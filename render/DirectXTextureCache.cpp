#include "render/DirectXTextureCache.h"

#include "core/CrashBox.h"
#include "platform/gfx/Surface.h"
#include "render/TextureBitmapSource.h"
#include "render/TextureSurfaceProvider.h"

#include <algorithm>

DirectXTextureCache::DirectXTextureCache(int deadPoolLifeTime, int deadPoolSize)
    : lifeTime_(deadPoolLifeTime), poolSize_(std::max(1, deadPoolSize))
{
    for (int i = 0; i < 128; ++i)
        freeEntry(newEntry());
}

DirectXTextureCache::~DirectXTextureCache()
{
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
    Cell& cell = dead_[e->widthCode][e->heightCode];
    pushFront(cell.list, e);
    ++cell.count;
}

gfx::Surface* DirectXTextureCache::getTexture(const TextureRequest& request)
{
    if (request.bitmapId == 0xFFFF || !provider_)
        return nullptr;
    const int hash = request.bitmapId & (hashCount - 1);
    for (int age = 0; age < generationCount; ++age) {
        List& list = generation(age)[std::size_t(hash)];
        for (Entry* e = list.head; e; e = e->next) {
            if (e->bitmapId != request.bitmapId || e->frame != request.frame)
                continue;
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
    if (info && request.widthCode < sizeCodes && request.heightCode < sizeCodes) {
        Cell& cell = dead_[request.widthCode][request.heightCode];
        for (Entry* e = cell.list.head; e; e = e->next) {
            if (e->texelLayout != layout || e->skip != skip || e->kept != kept || e->compressed != compressed)
                continue;
            unlink(cell.list, e);
            --cell.count;
            cell.lastTaken = frame_;
            e->bitmapId = request.bitmapId;
            e->frame = request.frame;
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
    if (info && desc.width == (info->width >> e->skip) && desc.height == (info->height >> e->skip) &&
        levels == std::uint32_t(e->kept) + 1) {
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
    e->surface->release();
    e->surface = provider_->createTextureSurface(request.bitmapId, request.frame);
    return e->surface;
}

void DirectXTextureCache::endFrame()
{
    Generation& oldest = generation(generationCount - 1);
    for (List& list : oldest)
        while (Entry* e = list.head) {
            unlink(list, e);
            toDeadPool(e);
        }
    std::vector<int> released;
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
}

void DirectXTextureCache::evictBitmap(int bitmapId)
{
    const int hash = bitmapId & (hashCount - 1);
    for (int age = 0; age < generationCount; ++age) {
        List& list = generation(age)[std::size_t(hash)];
        for (Entry* e = list.head; e;) {
            Entry* next = e->next;
            if (e->bitmapId == bitmapId) {
                unlink(list, e);
                toDeadPool(e);
            }
            e = next;
        }
    }
}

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
