// Space lookups through the tree of a map of 1,000 rooms, and building that tree.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "core/FlexFile.h"
#include "motion/EnclosedSpaceSystem.h"
#include "platform/win/FileIo.h"
#include "tools/SpaceWriter.h"

namespace {

constexpr int side = 10;  // 10 x 10 x 10 rooms of 100 units with 20-unit gaps

// The rooms' archive in a folder of this process, removed when done.
class Rooms {
public:
    Rooms() : folder_(std::filesystem::temp_directory_path() / ("q7-space-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder_);
        FlexFile archive(path("spaces.flx").c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                         EnclosedSpaceSystem::spaceSlots, 1);
        for (int i = 0; i < side * side * side; ++i) {
            const Vector3 lo(120.0f * static_cast<float>(i % side), 120.0f * static_cast<float>(i / side % side),
                             120.0f * static_cast<float>(i / (side * side)));
            const std::vector<std::uint8_t> bytes =
                spaceEntryBytes(boxSpace(1, lo, lo + Vector3(100, 100, 100), i % 3));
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

} // namespace

BENCHMARK_MAIN();
