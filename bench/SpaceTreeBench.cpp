// Space lookups through the tree of a map of 1,000 rooms, building that tree, and the per-frame
// portal visibility update over 200 rooms joined by doorways.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "core/FlexFile.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "platform/win/FileIo.h"
#include "tools/SpaceWriter.h"

namespace {

constexpr int side = 10;  // 10 x 10 x 10 rooms of 100 units with 20-unit gaps

// The rooms' archive in a folder of this process, removed when done.
class Rooms {
public:
    // count rooms; with doorways, each room has one to its west neighbour (or the outside) and
    // one to its east neighbour.
    explicit Rooms(int count = side * side * side, bool doorways = false)
        : folder_(std::filesystem::temp_directory_path() / ("q7-space-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder_);
        FlexFile archive(path("spaces.flx").c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                         EnclosedSpaceSystem::spaceSlots, 1);
        for (int i = 0; i < count; ++i) {
            const Vector3 lo(120.0f * static_cast<float>(i % side), 120.0f * static_cast<float>(i / side % side),
                             120.0f * static_cast<float>(i / (side * side)));
            EnclosedSpace room = boxSpace(1, lo, lo + Vector3(100, 100, 100), i % 3);
            if (doorways) {
                room.flags = EnclosedSpace::flagClosed;
                const auto door = [&](float x) {
                    return std::array<Vector3, 4>{Vector3(x, lo.y + 30, lo.z), Vector3(x, lo.y + 70, lo.z),
                                                  Vector3(x, lo.y + 70, lo.z + 60), Vector3(x, lo.y + 30, lo.z + 60)};
                };
                addPortal(room, 0, door(lo.x), i % side == 0 ? -1 : i - 1);
                addPortal(room, 1, door(lo.x + 100), i % side == side - 1 ? -1 : i + 1);
            }
            const std::vector<std::uint8_t> bytes = spaceEntryBytes(room);
            archive.writeEntry(i, bytes.data(), static_cast<std::int32_t>(bytes.size()), AllocAtEnd);
        }
        archive.close();
        system = std::make_unique<EnclosedSpaceSystem>(path("spaces.flx"), path("treedat.flx"), false);
    }
    ~Rooms()
    {
        system.reset();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    std::string path(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
    std::unique_ptr<EnclosedSpaceSystem> system;
};

void BM_SpaceLookup(benchmark::State& state)
{
    Rooms rooms;
    rooms.system->buildTreeForMap(1);
    const SpaceTreeNode* root = rooms.system->root();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(-50.0f, 120.0f * side + 50.0f);
    std::vector<Vector3> points(4096);
    for (Vector3& p : points)
        p = Vector3(along(random), along(random), along(random));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(root->findSpace(points[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpaceLookup);

void BM_SpaceTreeBuild(benchmark::State& state)
{
    Rooms rooms;
    for (auto _ : state)
        rooms.system->buildTreeForMap(1);
}
BENCHMARK(BM_SpaceTreeBuild)->Unit(benchmark::kMillisecond);

// The per-frame visibility update with 200 rooms of one map loaded, the camera walking through.
void BM_PortalVisibilityUpdate(benchmark::State& state)
{
    Rooms rooms(200, true);
    rooms.system->buildTreeForMap(1);
    rooms.system->setRanges(1000.0f, 5000.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(-200.0f, 120.0f * side + 200.0f);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    std::vector<std::pair<Vector3, Vector3>> cameras(256);
    for (auto& [eye, direction] : cameras) {
        eye = Vector3(along(random), along(random) * 2.0f, 50.0f);
        const float a = turn(random);
        direction = Vector3(std::cos(a), std::sin(a), 0.0f);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        rooms.system->updateForCamera(&rooms, cameras[i].first, cameras[i].second);
        i = (i + 1) & 255;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortalVisibilityUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
