// Broadphase updates, segment traces and rigid-body frames of the collision world.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "motion/collision/TraceMovement.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "world/GameMap.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/TerrainDataWriter.h"

namespace {

// Models over meshes the scene keeps.
class Scene {
public:
    // Places one more element over a mesh, which many elements may share. The bounds are copied
    // from the mesh, and the previous position equals the current one, so the element starts
    // without any movement. The scene keeps ownership; the returned pointer survives further calls
    // because the vector holds pointers, not elements.
    Element* model(MeshBuffer* mesh, const Vector3& at)
    {
        auto node = std::make_unique<ElementInstance>();
        auto drawn = std::make_unique<Mesh>();
        drawn->initFromBuffer(mesh);
        node->setMesh(std::move(drawn));
        auto element = std::make_unique<Element>();
        element->setRoot(std::move(node));
        element->minimum = mesh->minimum;
        element->maximum = mesh->maximum;
        element->centre = mesh->centre;
        element->radius = mesh->radius;
        element->setPosition(at.x, at.y, at.z);
        element->previousPosition = at;
        elements.push_back(std::move(element));
        return elements.back().get();
    }
    MeshBuffer* box(const Vector3& lo, const Vector3& hi)
    {
        meshes.push_back(makeBoxMesh(lo, hi));
        return meshes.back().get();
    }
    // A terrain-like grid of n x n tiles of 128 units with rolling heights, centred on the origin.
    MeshBuffer* grid(int n)
    {
        // Two triangles a tile, each with three vertices of its own: n = 32 gives 2,048 triangles
        // and 6,144 positions.
        const int triangles = 2 * n * n;
        auto mesh = std::make_unique<MeshBuffer>(triangles, 3 * triangles);
        // Depends on the grid indices alone, so neighbouring tiles get equal heights at their
        // shared corners and the surface has no gaps. It stays within 40 units of zero.
        const auto height = [](int i, int j) { return 40.0f * std::sin(i * 0.7f) * std::cos(j * 0.5f); };
        int t = 0;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // For n = 32 the tiles run from -2048 to 2048. The halving is in integers, so an
                // odd n ends up off centre: n = 5 spans -256 to 384.
                const float x = 128.0f * (i - n / 2);
                const float y = 128.0f * (j - n / 2);
                const Vector3 a(x, y, height(i, j));
                const Vector3 b(x + 128, y, height(i + 1, j));
                const Vector3 c(x, y + 128, height(i, j + 1));
                const Vector3 d(x + 128, y + 128, height(i + 1, j + 1));
                // Both triangles wind the same way, clockwise seen from above, so they face the
                // same side.
                for (const auto& tri : {std::array<Vector3, 3>{a, c, b}, std::array<Vector3, 3>{b, c, d}}) {
                    for (int k = 0; k < 3; ++k) {
                        mesh->setPosition(3 * t + k, tri[k]);
                        std::uint8_t* corner = mesh->getCorner(t, k);
                        // A corner names its vertex twice, by index and by relative pointer, and
                        // the two must agree: corner 2 of triangle 1 is vertex 5 in both.
                        MeshBuffer::setField<std::int32_t>(corner, MeshBuffer::CornerVertex, 3 * t + k);
                        MeshBuffer::setRelativePointer(corner, mesh->getPositions() + (3 * t + k) * MeshBuffer::PositionSize);
                    }
                    ++t;
                }
            }
        }
        mesh->classifyTriangles();
        // Needs the finished positions, and model() later copies the bounds from the mesh.
        mesh->computeBounds(true);
        mesh->sortIndexLists();
        meshes.push_back(std::move(mesh));
        return meshes.back().get();
    }

    // Declared before the elements so that it is destroyed after them: their meshes are set up
    // from these buffers.
    std::vector<std::unique_ptr<MeshBuffer>> meshes;
    std::vector<std::unique_ptr<Element>> elements;
};

// Flags are set before updatePosition runs, so the object's first update already sees them.
CollisionObject* add(CollisionWorld& world, Element* model, bool phantom)
{
    CollisionObject* o = world.addObject(model);
    o->flags |= CollisionObject::FlagActive | (phantom ? CollisionObject::FlagPhantom : 0);
    o->updatePosition();
    return o;
}

// 2,000 boxes over a 4,096-unit field, every one moving a little each frame.
void broadphaseFrameOf2000MovingBodies(benchmark::State& state)
{
    Scene scene;
    CollisionWorld world;
    // A fixed seed repeats the same layout and moves on every run, which keeps results comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> where(0.0f, 4096.0f);
    std::uniform_real_distribution<float> step(-4.0f, 4.0f);
    MeshBuffer* box = scene.box(Vector3(-8, -8, 0), Vector3(8, 8, 16));
    std::vector<CollisionObject*> objects;
    for (int i = 0; i < 2000; ++i)
        objects.push_back(add(world, scene.model(box, Vector3(where(random), where(random), 0)), false));
    // Any sorting left over from adding the objects happens here, outside the timed loop.
    world.sortIfNeeded();
    for (auto _ : state) {
        for (CollisionObject* o : objects) {
            const Vector3 p = o->model->getPosition();
            // A random walk of up to 4 units per axis, not held to the field. The two random draws
            // are part of the measured time.
            o->model->setPosition(p.x + step(random), p.y + step(random), p.z);
            o->updatePosition();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    world.removeAll();
}
BENCHMARK(broadphaseFrameOf2000MovingBodies)->Unit(benchmark::kMillisecond);

// Traces down onto a 32 x 32 tile terrain grid among 200 boxes.
void segmentTracesAgainstTerrainAndMeshes(benchmark::State& state)
{
    Scene scene;
    CollisionWorld world;
    // The grid is centred on its origin, so this offset makes it cover 0 to 4096 on both axes, the
    // area the boxes and trace starts are drawn from.
    add(world, scene.model(scene.grid(32), Vector3(2048, 2048, 0)), true);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> where(100.0f, 4000.0f);
    MeshBuffer* box = scene.box(Vector3(-20, -20, 0), Vector3(20, 20, 60));
    for (int i = 0; i < 200; ++i)
        add(world, scene.model(box, Vector3(where(random), where(random), 0)), true);
    world.sortIfNeeded();
    for (auto _ : state) {
        // Starts above everything, since terrain ends at 40 and boxes at 60, and drops 400 units
        // over 200 in x, so it passes z = 0 after 150 units.
        const Vector3 from(where(random), where(random), 300.0f);
        const Vector3 to(from.x + 200.0f, from.y, -100.0f);
        benchmark::DoNotOptimize(traceMovement(world, from, to, 0.0f, 0));
    }
    state.SetItemsProcessed(state.iterations());
    world.removeAll();
}
BENCHMARK(segmentTracesAgainstTerrainAndMeshes)->Unit(benchmark::kMicrosecond);

// 500 boxes falling onto a floor, one 60 Hz frame of every body per iteration.
void rigidBodyFrameOf500Bodies(benchmark::State& state)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "q7-collision-bench").string();
    std::filesystem::create_directories(folder + "/static");
    TerrainDataWriter terrain(16, 16);
    // The number in the file name is that of the map opened below.
    terrain.writeFile(folder + "/static/terrain.3");
    int mode = 1;
    GameMap map(3, GameMapContext{folder, &mode, false, nullptr});
    if (!map.load()) {
        state.SkipWithError("no map");
        return;
    }
    ItemHandleTable::setCurrentStore(map.itemStore());
    ItemHandleTable::init();
    Scene scene;
    CollisionWorld world;
    // The slab's top lies at z = 100 and the boxes start with their undersides at 400, so each has
    // 300 units to fall.
    add(world, scene.model(scene.box(Vector3(-3000, -3000, -40), Vector3(3000, 3000, 0)), Vector3(0, 0, 100)), true);
    MeshBuffer* box = scene.box(Vector3(-10, -10, 0), Vector3(10, 10, 20));
    std::vector<std::unique_ptr<ItemPhysicsBody>> bodies;
    for (int i = 0; i < 500; ++i) {
        // Rows of 25, 60 units apart: body 499 stands at x = 1540, y = 1240. The boxes are 20
        // wide, so 40 units stay free between neighbours.
        const int x = 100 + 60 * (i % 25);
        const int y = 100 + 60 * (i / 25);
        Item* item = map.itemStore()->createItem(700, 7, x, y, 400, Item::flagSolid);
        item = item ? map.itemStore()->placeItem(x, y, 400, nullptr) : nullptr;
        CollisionObject* o = add(world, scene.model(box, Vector3(static_cast<float>(x), static_cast<float>(y), 400)), false);
        o->item = item;
        bodies.push_back(std::make_unique<ItemPhysicsBody>(item, o, nullptr));
    }
    std::size_t alive = 0;
    for (auto _ : state) {
        // Reset every frame, so the counter reports the last frame and not a sum.
        alive = 0;
        for (auto& body : bodies)
            alive += body->step(1.0f / 60.0f) ? 1 : 0;
    }
    state.counters["moving"] = static_cast<double>(alive);
    // The bodies were built on the items and collision objects, so they go before the world drops
    // its objects and before the store is withdrawn.
    bodies.clear();
    world.removeAll();
    ItemHandleTable::setCurrentStore(nullptr);
    ItemHandleTable::destroy();
    std::filesystem::remove_all(folder);
}
// The bodies are never put back, so each iteration continues the same fall. A fixed 20 frames, a
// third of a second of game time, makes every run measure the same stretch; a count chosen by the
// library would change the mix of falling and landed boxes.
BENCHMARK(rigidBodyFrameOf500Bodies)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
