/*
 * Keeps one cell's terrain as a displayed mesh at one of four detail levels and, apart from it, a
 * level 0 mesh for collision. updateLevel drives the display: it picks a level by distance to the
 * eye, gets that mesh from the shared cache or builds it, puts a private copy into an element for
 * the draw list, and fits the copy's edges to neighbours at other levels. Cached meshes are shared
 * and stay locked while in use, so stitching writes to the copy alone. Elements borrow their mesh
 * buffers and have to go before them. The folded grid position selects shape and cache key; the
 * placed position says where the elements stand.
 */
#include "world/fastarea/TerrainCell.h"

#include <cstring>
#include <utility>

#include "core/Vector3.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"
#include "scene/WorldView.h"
#include "world/AreaTable.h"
#include "world/GameMap.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/WorldSoundSink.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/TerrainChunkMesh.h"
#include "world/fastarea/TerrainMeshCache.h"

namespace {

// Direction 0 is the previous row, 1 the next column, 2 the next row and 3 the previous column.
// Opposite sides differ by 2, so direction ^ 2 names the neighbour's side facing this cell.
constexpr int ColumnStep[4] = {0, 1, 0, -1};
constexpr int RowStep[4] = {-1, 0, 1, 0};
constexpr int CacheGrowth = 256;

} // namespace

TerrainCell::TerrainCell(int placedColumn, int placedRow, Context context)
    : context_(std::move(context)), placedColumn_(placedColumn), placedRow_(placedRow)
{
    // Reads context_, because the parameter was moved from. The map must not be null.
    const TerrainFile& terrain = context_.map->terrain();
    // The map's size is in tiles, eight to a cell, hence the shift by 3.
    column_ = foldInto(placedColumn, static_cast<int>(terrain.width >> 3));
    row_ = foldInto(placedRow, static_cast<int>(terrain.height >> 3));
    readColourScale();
    // The map's defaults stand in the tables until FastArea::refreshWater fills them.
    for (int i = 0; i < 64; ++i) {
        waterHeight[i] = static_cast<float>(context_.map->waterHeight);
        waveAmplitude[i] = context_.map->waveAmplitude;
    }
    if (gameMode() == 1 && areaTable)
        areaTable->spawnInCell(column_, row_);
}

void TerrainCell::readColourScale()
{
    if (lightManager)
        lightManager->getColourScale(colourScale[0], colourScale[1], colourScale[2]);
}

TerrainCell::~TerrainCell()
{
    // The element goes before the mesh whose buffer it borrows.
    collisionElement_.reset();
    collisionMesh_.reset();
    if (displayElement_) {
        stopAmbientSound();
        removeDisplayElement();
        meshCopy_.reset();
    }
    if (keptKey_ != -1)
        unlockMesh(keptKey_);
    // The shown and the kept mesh can be the same cache entry, which must then be unlocked once
    // only.
    if (meshKey_ != -1 && meshKey_ != keptKey_)
        unlockMesh(meshKey_);
    mesh_ = nullptr;
    keptMesh_ = nullptr;
    level_ = NoLevel;
    meshKey_ = -1;
    keptKey_ = -1;
    keptLevel_ = NoKeptLevel;
}

int TerrainCell::gameMode() const
{
    const int* mode = context_.map->context().gameMode;
    return mode ? *mode : 0;
}

// Uses the grid position, so moving the cell to another placement leaves its key unchanged.
int TerrainCell::keyOf(int level) const
{
    return TerrainMeshCache::key(column_, row_, static_cast<int>(context_.map->terrain().width), level);
}

// Steps from the grid position without folding, so the first column asks for column -1 and the
// lookup decides what that means.
TerrainCell* TerrainCell::neighbour(int direction) const
{
    if (!context_.neighbourAt || direction < 0 || direction >= Directions)
        return nullptr;
    return context_.neighbourAt(column_ + ColumnStep[direction], row_ + RowStep[direction]);
}

// Level 0 is the finest and also the answer when detail levels are off or there is no view.
// Distance is measured in the plane from the cell's centre, through the map's wrapDelta: 4000
// units gives level 1, 7000 gives level 3.
int TerrainCell::chooseLevel() const
{
    if (!context_.useDetailLevels || !context_.view)
        return 0;
    const Vector3 centre(static_cast<float>(CellSize * column_ + CellSize / 2),
                         static_cast<float>(CellSize * row_ + CellSize / 2), 0.0f);
    const float d = context_.map->wrapDelta(centre, context_.view->eye()).lengthXY();
    if (d <= 3072.0f)
        return 0;
    if (d <= 5120.0f)
        return 1;
    if (d <= 6144.0f)
        return 2;
    return 3;
}

// Needs game mode 1. A changed level replaces the mesh and its element first; the edges are then
// compared with all four neighbours, because a neighbour can change level while this cell keeps
// its own.
void TerrainCell::updateLevel()
{
    if (gameMode() != 1)
        return;
    const int wanted = chooseLevel();
    if (wanted != level_) {
        releaseMesh();
        selectMesh(wanted);
        buildDisplayElement();
    }
    // There is no mesh of the wanted level, so the edges are left alone.
    if (meshMissing_)
        return;
    for (int d = 0; d < Directions; ++d) {
        TerrainCell* other = neighbour(d);
        // neighbourLevel_ holds the neighbour's actual level at the last stitch, while this
        // compares its wanted one. A neighbour that has not switched yet therefore differs again
        // at the next update and is stitched again.
        if (!other || other->chooseLevel() == neighbourLevel_[d])
            continue;
        stitchEdge(d);
        if (!other->displayElement_)
            continue;
        bool stale = false;
        for (int e = 0; e < Directions && !stale; ++e) {
            const TerrainCell* far = other->neighbour(e);
            // One outdated record on any side of the neighbour is enough to have its edge towards
            // this cell stitched again.
            stale = far && far->chooseLevel() != other->neighbourLevel_[e];
        }
        if (stale)
            other->stitchEdge(d ^ 2);
    }
}

// Makes the given level current and returns whether that succeeded. On success the shown mesh
// comes from the cache, and a fresh unstitched copy of it replaces the old one.
bool TerrainCell::selectMesh(int level)
{
    if (level == level_)
        return true;
    if (level < 0 || level > 3)
        return false;
    TerrainMeshCache& cache = *context_.meshCache;
    const int key = keyOf(level);
    if (TerrainChunkMesh* found = cache.lookup(key)) {
        mesh_ = found;
        meshKey_ = key;
        meshMissing_ = false;
        level_ = level;
        // The lock holds the entry for this cell until unlockMesh gives it up.
        cache.lock(key);
    } else {
        std::unique_ptr<TerrainChunkMesh> built =
            buildTerrainMesh(*context_.map, 8 * column_, 8 * row_, level, keptMesh_ ? 1 : 0, &cache);
        if (built) {
            built->mesh.computeNormals();
            const int side = sideVertices(level);
            for (int d = 0; d < Directions; ++d) {
                TerrainCell* other = neighbour(d);
                if (!other)
                    continue;
                // Border normals come from the neighbour's mesh of the same level if cached,
                // otherwise from the mesh it now shows, so that shading runs on across the seam.
                if (const TerrainChunkMesh* source = cache.lookup(other->keyOf(level)))
                    copySeamNormals(source->mesh, built->mesh, side, side, d);
                else if (other->mesh_ && other->level_ >= 0)
                    copySeamNormals(other->mesh_->mesh, built->mesh, sideVertices(other->level_), side, d);
            }
            // Taken before the insert, which moves ownership into the cache.
            TerrainChunkMesh* raw = built.get();
            // A full cache is given room for 256 more entries, drops its oldest ones while it is
            // still over capacity, and is then offered the mesh again.
            if (cache.insert(key, built, false) == TerrainMeshCache::Full) {
                cache.setCapacity(cache.capacity() + CacheGrowth);
                while (cache.size() > cache.capacity() && cache.evictOldest()) {
                }
                cache.insert(key, built, false);
            }
            if (built) // the key was taken meanwhile: keep what the cache holds
                raw = cache.lookup(key);
            mesh_ = raw;
            meshKey_ = key;
            meshMissing_ = false;
            level_ = level;
        } else {
            // Nothing could be built: the cell falls back on the kept mesh, if there is one, and
            // the flag stops updateLevel from stitching.
            mesh_ = keptMesh_;
            meshKey_ = keptKey_;
            level_ = keptLevel_;
            meshMissing_ = true;
        }
    }
    // The finest mesh used so far stays locked as the fallback. Going from level 2 to 1 keeps 1
    // and unlocks 2; going on to 3 leaves 1 kept.
    if (level_ < keptLevel_) {
        if (keptKey_ != -1)
            unlockMesh(keptKey_);
        keptMesh_ = mesh_;
        keptKey_ = meshKey_;
        keptLevel_ = level_;
    }
    // The display element borrows the copy it was made from.
    if (displayElement_)
        removeDisplayElement();
    meshCopy_.reset();
    if (mesh_) {
        mesh_->mesh.flags |= MeshBuffer::FlagCached;
        meshCopy_ = mesh_->mesh.clone();
    }
    // The new copy has no stitched edge yet, so -1 is set for each side.
    neighbourLevel_.fill(-1);
    return level_ == level;
}

void TerrainCell::unlockMesh(int key)
{
    context_.meshCache->unlock(key);
}

void TerrainCell::removeDisplayElement()
{
    // The draw list was given a plain pointer, so the element leaves it before being destroyed.
    if (context_.view)
        context_.view->removeFromDrawList(displayElement_.get());
    displayElement_.reset();
}

// Clears the way for another level. A collision element that has a body goes too, but its mesh
// stays, so buildCollision can make the element again without rebuilding the ground.
void TerrainCell::releaseMesh()
{
    if (collisionObject())
        collisionElement_.reset();
    if (!displayElement_ || gameMode() != 1)
        return;
    stopAmbientSound();
    if (context_.useDetailLevels) {
        removeDisplayElement();
        meshCopy_.reset();
        // The kept mesh holds on to its lock, as it is the fallback in selectMesh.
        if (mesh_ && mesh_ != keptMesh_)
            unlockMesh(meshKey_);
        // Set to -1 so that the destructor does not unlock the same entry again.
        meshKey_ = -1;
        mesh_ = nullptr;
    }
    level_ = NoLevel;
}

// The buffer is borrowed and must outlive the element. The element is put at the centre of the
// placed cell, not of the folded one.
std::unique_ptr<Element> TerrainCell::makeElement(MeshBuffer& buffer) const
{
    auto mesh = std::make_unique<Mesh>();
    mesh->initFromBuffer(&buffer);
    auto node = std::make_unique<ElementInstance>();
    node->setMesh(std::move(mesh));
    auto element = std::make_unique<Element>();
    element->setRoot(std::move(node));
    element->setScale(Vector3(1.0f, 1.0f, 1.0f));
    element->radius = buffer.radius;
    element->centre = buffer.centre;
    element->minimum = buffer.minimum;
    element->maximum = buffer.maximum;
    element->setPosition(static_cast<float>(CellSize * placedColumn_ + CellSize / 2),
                         static_cast<float>(CellSize * placedRow_ + CellSize / 2), 0.0f);
    return element;
}

void TerrainCell::buildDisplayElement()
{
    if (gameMode() != 1 || !meshCopy_)
        return;
    if (flags & FlagMarkedWater)
        meshCopy_->flags |= MeshBuffer::FlagWaterMarker;
    if (displayElement_)
        removeDisplayElement();
    displayElement_ = makeElement(*meshCopy_);
    // Moves the cell's attribute bits to their place in the element; refreshWater updates the same
    // bits when the element already exists.
    displayElement_->flags |= ((flags & AttributeMask) >> 4) << Element::CellAttributeShift;
    displayElement_->flags |= Element::FlagDrawnFirst;
    if (context_.view)
        context_.view->addToDrawList(displayElement_.get());
    // A rebuilt element moves its ambience with it.
    stopAmbientSound();
    startAmbientSound();
}

void TerrainCell::startAmbientSound()
{
    if (!WorldSoundSink::enabled() || soundPlaying_ || !displayElement_)
        return;
    int kind = -1;
    // A loaded cell with a water marker takes its sound from the attribute: 2 gives kind 3, while
    // 0 gives none, and the water test below is then not tried either.
    if ((flags & FlagWaterMarker) && (flags & FlagLoaded)) {
        static constexpr int byAttribute[4] = {-1, 2, 3, 1};
        kind = byAttribute[(flags & AttributeMask) >> 4];
    } else if (mesh_ && (mesh_->mesh.flags & MeshBuffer::FlagWater) && (context_.map->flags & 3u) != 1) {
        kind = 0;
    }
    // The handle counts only when the call returns 0, so stopAmbientSound relies on soundPlaying_
    // and not on the handle.
    if (kind >= 0 && WorldSoundSink::playAmbient(kind, displayElement_->getPosition(), &soundHandle_) == 0)
        soundPlaying_ = true;
}

void TerrainCell::stopAmbientSound()
{
    if (!soundPlaying_)
        return;
    soundPlaying_ = false;
    WorldSoundSink::removePositionalSound(soundHandle_);
}

// Can be called repeatedly: the mesh is built once, at level 0 whatever level is shown, and
// belongs to this cell instead of the cache. If no mesh can be built, no element is made.
void TerrainCell::buildCollision()
{
    if (!collisionMesh_) {
        collisionMesh_ = buildTerrainMesh(*context_.map, 8 * column_, 8 * row_, 0, 0);
        if (!collisionMesh_)
            return;
        collisionMesh_->mesh.computeNormals();
    }
    // The collision object goes with its element. An element without an object was made while no
    // physics system took it: it is kept until one does.
    const auto& physics = PhysicsBodySink::hooks();
    if (collisionElement_ && (collisionElement_->collisionBody || !physics.createTerrainBody))
        return;
    collisionElement_.reset();
    // Never shown.
    collisionElement_ = makeElement(collisionMesh_->mesh);
    if (physics.createTerrainBody)
        collisionElement_->collisionBody = physics.createTerrainBody(collisionElement_.get());
}

// Without a physics system that makes terrain bodies, the mesh and its element are enough.
bool TerrainCell::collisionBuilt() const
{
    return collisionMesh_ && collisionElement_ &&
           (collisionElement_->collisionBody || !PhysicsBodySink::hooks().createTerrainBody);
}

void* TerrainCell::collisionObject() const
{
    return collisionElement_ ? collisionElement_->collisionBody : nullptr;
}

void TerrainCell::dropCollision()
{
    collisionElement_.reset();
    collisionMesh_.reset();
}

// Shifts the cell by whole cells to another placement; its mesh, grid position and cache key stay
// as they are.
void TerrainCell::moveTo(int placedColumn, int placedRow)
{
    // Worked out before the placement is overwritten, since it needs the old one.
    const Vector3 offset(static_cast<float>(placedColumn - placedColumn_) * CellSize,
                         static_cast<float>(placedRow - placedRow_) * CellSize, 0.0f);
    placedColumn_ = placedColumn;
    placedRow_ = placedRow;
    for (Element* element : {displayElement_.get(), collisionElement_.get()}) {
        if (!element)
            continue;
        const Vector3 p = element->getPosition();
        element->setPosition(p.x + offset.x, p.y + offset.y, p.z + offset.z);
        // The physics side is told as well, since a body made from the element would otherwise
        // stay at the old place.
        PhysicsBodySink::elementMoved(element);
    }
    // The cell's items go with their terrain.
    if (currentItemStore && &currentItemStore->getMap() == context_.map)
        currentItemStore->shiftCellItems(column_, row_, *this);
}

// Index of the k-th vertex on one side of a square, row by row vertex grid. Both facing edges
// count k the same way along the seam. With 5 vertices a side, k = 2 in direction 1 is 2 * 5 + 4 =
// 14.
int TerrainCell::edgeVertex(int side, int direction, int k)
{
    switch (direction) {
    case 0:
        return k;
    case 1:
        return k * side + side - 1;
    case 2:
        return (side - 1) * side + k;
    default:
        return k * side;
    }
}

// Closes the gap along one edge between differing levels. Against a coarser neighbour, this cell's
// edge is laid onto the neighbour's straight segments; once the neighbour is no longer coarser,
// the edge returns to its original shape.
void TerrainCell::stitchEdge(int direction)
{
    TerrainCell* other = neighbour(direction);
    if (!other || other->level_ == NoLevel || !meshCopy_ || !mesh_ || level_ == NoLevel)
        return;
    const int c = sideVertices(level_);
    const int d = sideVertices(other->level_);
    if (other->mesh_ && other->level_ > level_) {
        // Vertices between the coarse edge's vertices go onto the coarse edge.
        const MeshBuffer& coarse = other->mesh_->mesh;
        for (int k = 0; k < c; ++k) {
            const int scaled = k * (d - 1);
            // With 9 vertices here and 5 there, k = 3 gives 12, so a = 1 and rem = 4: halfway
            // between coarse vertices 1 and 2. A remainder of 0 means both meshes have a vertex at
            // that point, so its height is left alone; otherwise a + 1 still lies on the edge.
            const int a = scaled / (c - 1);
            const int rem = scaled % (c - 1);
            if (rem == 0)
                continue;
            const float z0 = coarse.position(edgeVertex(d, direction ^ 2, a)).z;
            const float z1 = coarse.position(edgeVertex(d, direction ^ 2, a + 1)).z;
            const int v = edgeVertex(c, direction, k);
            Vector3 p = meshCopy_->position(v);
            p.z = z0 + (z1 - z0) * static_cast<float>(rem) / static_cast<float>(c - 1);
            meshCopy_->setPosition(v, p);
        }
    } else if (neighbourLevel_[direction] != -1 && neighbourLevel_[direction] > level_) {
        for (int k = 0; k < c; ++k) {
            const int v = edgeVertex(c, direction, k);
            // The cached mesh never received the stitched heights, so it still has the original
            // positions.
            meshCopy_->setPosition(v, mesh_->mesh.position(v));
        }
    } else {
        return;
    }
    // The neighbour's mesh at this cell's level is preferred, since its edge vertices match one to
    // one; otherwise the shown mesh serves where vertices coincide.
    if (const TerrainChunkMesh* source = context_.meshCache->lookup(other->keyOf(level_)))
        copySeamNormals(source->mesh, *meshCopy_, c, c, direction);
    else if (other->mesh_)
        copySeamNormals(other->mesh_->mesh, *meshCopy_, d, c, direction);
    if (displayElement_) {
        const Vector3 p = displayElement_->getPosition();
        displayElement_->setPosition(p.x, p.y, p.z);
    }
    neighbourLevel_[direction] = other->level_;
}

// Normals belong to triangle corners, not vertices, so each shared vertex is looked up by
// searching all triangles of the source and then written to every corner of the target that uses
// it.
void TerrainCell::copySeamNormals(const MeshBuffer& source, MeshBuffer& target, int sourceSide, int targetSide,
                                  int direction)
{
    // Fewer than two vertices a side make no edge, and a target side of 1 would divide by zero
    // below.
    if (sourceSide < 2 || targetSide < 2)
        return;
    for (int k = 0; k < targetSide; ++k) {
        const int scaled = k * (sourceSide - 1);
        // Only vertices present on both edges are copied. From 5 to 9 vertices, k = 2 gives 8 and
        // takes source vertex 1, while k = 1 gives 4 and is skipped.
        if (scaled % (targetSide - 1) != 0)
            continue;
        const int sourceVertex = edgeVertex(sourceSide, direction ^ 2, scaled / (targetSide - 1));
        const int targetVertex = edgeVertex(targetSide, direction, k);
        const std::uint8_t* normal = nullptr;
        for (int t = 0; t < source.triangleCount(); ++t)
            for (int corner = 0; corner < 3; ++corner)
                if (MeshBuffer::field<std::int32_t>(source.getCorner(t, corner), MeshBuffer::CornerVertex) ==
                    sourceVertex)
                    normal = source.getCorner(t, corner) + MeshBuffer::CornerNormal;
        if (!normal)
            continue;
        for (int t = 0; t < target.triangleCount(); ++t)
            for (int corner = 0; corner < 3; ++corner) {
                std::uint8_t* record = target.getCorner(t, corner);
                if (MeshBuffer::field<std::int32_t>(record, MeshBuffer::CornerVertex) == targetVertex)
                    std::memcpy(record + MeshBuffer::CornerNormal, normal, 3 * sizeof(float));
            }
    }
}
