/*
 * Holds terrain meshes under integer keys in two disjoint sets: a locked map that eviction never
 * touches, and an unlocked list, oldest first, whose index of list iterators finds a key's node
 * without a scan. Every change to the list's membership must be matched in the index. Locking and
 * unlocking move only the owning pointer between the sets, so the mesh keeps its address.
 */
#include "world/fastarea/TerrainMeshCache.h"

TerrainChunkMesh* TerrainMeshCache::lookup(int key)
{
    if (auto it = locked_.find(key); it != locked_.end())
        return it->second.get();
    auto it = unlockedIndex_.find(key);
    if (it == unlockedIndex_.end())
        return nullptr;
    // Splicing relinks the node without invalidating its iterator, so the index entry stays
    // correct.
    unlocked_.splice(unlocked_.end(), unlocked_, it->second);
    return it->second->second.get();
}

const TerrainChunkMesh* TerrainMeshCache::find(int key) const
{
    if (auto it = locked_.find(key); it != locked_.end())
        return it->second.get();
    auto it = unlockedIndex_.find(key);
    return it == unlockedIndex_.end() ? nullptr : it->second->second.get();
}

TerrainMeshCache::InsertResult TerrainMeshCache::insert(int key, std::unique_ptr<TerrainChunkMesh>& mesh,
                                                        bool unlocked)
{
    // Tested before evicting, so a duplicate key costs no other mesh its place.
    if (contains(key))
        return AlreadyPresent;
    // At most one mesh is evicted per insert: at 256 of 256, one leaves and one enters.
    if (size() >= capacity_ && !evictOldest())
        return Full;
    if (unlocked) {
        unlocked_.emplace_back(key, std::move(mesh));
        unlockedIndex_[key] = std::prev(unlocked_.end());
    } else {
        locked_[key] = std::move(mesh);
    }
    return Inserted;
}

std::unique_ptr<TerrainChunkMesh> TerrainMeshCache::remove(int key)
{
    if (auto it = locked_.find(key); it != locked_.end()) {
        std::unique_ptr<TerrainChunkMesh> mesh = std::move(it->second);
        locked_.erase(it);
        return mesh;
    }
    auto it = unlockedIndex_.find(key);
    if (it == unlockedIndex_.end())
        return nullptr;
    std::unique_ptr<TerrainChunkMesh> mesh = std::move(it->second->second);
    // The list node goes first, because its iterator is stored in the index entry erased next.
    unlocked_.erase(it->second);
    unlockedIndex_.erase(it);
    return mesh;
}

bool TerrainMeshCache::lock(int key)
{
    if (isLocked(key))
        return true;
    std::unique_ptr<TerrainChunkMesh> mesh = remove(key);
    if (!mesh)
        return false;
    locked_[key] = std::move(mesh);
    return true;
}

bool TerrainMeshCache::unlock(int key)
{
    if (auto it = unlockedIndex_.find(key); it != unlockedIndex_.end()) {
        unlocked_.splice(unlocked_.end(), unlocked_, it->second);
        return true;
    }
    std::unique_ptr<TerrainChunkMesh> mesh = remove(key);
    if (!mesh)
        return false;
    unlocked_.emplace_back(key, std::move(mesh));
    unlockedIndex_[key] = std::prev(unlocked_.end());
    return true;
}

bool TerrainMeshCache::evictOldest()
{
    if (unlocked_.empty())
        return false;
    // The key is read from the front node, so this must precede the pop that destroys it.
    unlockedIndex_.erase(unlocked_.front().first);
    unlocked_.pop_front();
    return true;
}

void TerrainMeshCache::clear()
{
    locked_.clear();
    unlockedIndex_.clear();
    unlocked_.clear();
}
