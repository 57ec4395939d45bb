#pragma once
// Terrain chunk meshes by cell and level, shared by the fast area's terrain cells. A mesh a cell
// uses is locked; the others are unlocked and evicted oldest first when the cache is full.

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

#include "world/fastarea/TerrainChunkMesh.h"

class TerrainMeshCache {
public:
    static constexpr int InitialCapacity = 256;

    enum InsertResult { Inserted = 0, AlreadyPresent = 1, Full = 2 };

    TerrainMeshCache() = default;
    TerrainMeshCache(const TerrainMeshCache&) = delete;
    TerrainMeshCache& operator=(const TerrainMeshCache&) = delete;

    // (column + mapWidthTiles x row) x 32 + level, column and row folded into the grid.
    static int key(int column, int row, int mapWidthTiles, int level)
    {
        return (column + mapWidthTiles * row) * 32 + level;
    }

    // The mesh or null; an unlocked hit becomes the newest unlocked entry.
    TerrainChunkMesh* lookup(int key);
    // The mesh or null, in either map; the unlocked order is left alone.
    const TerrainChunkMesh* find(int key) const;
    // Takes the mesh on Inserted only (mesh is then null). When full, the oldest unlocked mesh is
    // deleted first; Full when there is none, AlreadyPresent when the key is in either map.
    InsertResult insert(int key, std::unique_ptr<TerrainChunkMesh>& mesh, bool unlocked);
    // Takes the key's mesh out of either map; null when absent.
    std::unique_ptr<TerrainChunkMesh> remove(int key);
    // Moves the key's mesh into the locked map / to the newest end of the unlocked list; false
    // when the key is absent.
    bool lock(int key);
    bool unlock(int key);
    // Deletes the oldest unlocked mesh; false when there is none.
    bool evictOldest();
    // Deletes every mesh.
    void clear();

    bool isLocked(int key) const { return locked_.count(key) != 0; }
    bool contains(int key) const { return locked_.count(key) != 0 || unlockedIndex_.count(key) != 0; }
    std::size_t size() const { return locked_.size() + unlocked_.size(); }
    std::size_t lockedCount() const { return locked_.size(); }
    std::size_t capacity() const { return capacity_; }
    void setCapacity(std::size_t capacity) { capacity_ = capacity; }

private:
    using Node = std::pair<int, std::unique_ptr<TerrainChunkMesh>>;

    std::unordered_map<int, std::unique_ptr<TerrainChunkMesh>> locked_;
    std::list<Node> unlocked_; // oldest first
    std::unordered_map<int, std::list<Node>::iterator> unlockedIndex_;
    std::size_t capacity_ = InitialCapacity;
};
