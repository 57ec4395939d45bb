// The sound manager's per-frame update with 64 positional sounds playing around a moving listener,
// on a loopback device (nothing is rendered while measuring).

#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SoundDatabase.h"
#include "core/FlexFile.h"
#include "platform/win/FileIo.h"
#include "tests/support/NullSoundWorld.h"
#include "tools/SoundDataWriter.h"
#include "world/ItemHandle.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Puts the avatar's head, the camera and every item's head at the one point "at", so the benchmark
// moves the listener by changing a single field. The camera direction stays +y.
class MovingWorld : public NullSoundWorld {
public:
    bool avatarHead(Vector3* p) override { *p = at; return true; }
    bool camera(Vector3* p, Vector3* d, Quaternion* q) override
    {
        *p = at;
        *d = Vector3(0, 1, 0);
        *q = Quaternion();
        return true;
    }
    bool itemHead(const ItemHandle&, Vector3* p, Vector3*) override { *p = at; return true; }
    int itemType(const ItemHandle&) override { return -1; }
    void markItemHasSounds(const ItemHandle&) override {}
    Vector3 at;
};

// Writes one archive with a slot for each string. An empty string leaves its slot unwritten but
// still counts towards the size. Returns false only when the archive can't be opened.
bool writeArchive(const std::string& path, const std::vector<std::string>& entries)
{
    // Removes what an earlier run left, so none of its entries can remain in the new archive.
    std::remove(path.c_str());
    FlexFile archive;
    if (!archive.open(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, static_cast<std::int32_t>(entries.size()), 1))
        return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].empty())
            archive.writeEntry(static_cast<int>(i), entries[i].data(), static_cast<std::int32_t>(entries[i].size()),
                               AllocAtEnd);
    archive.close();
    return true;
}

void BM_UpdateWith64PositionalSounds(benchmark::State& state)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "q7-sound-bench").string();
    std::filesystem::create_directories(folder);
    // Three seconds of a constant level at 22050 samples a second.
    const std::string data = sounddata::pcmBytes(std::vector<std::int16_t>(22050 * 3, 1000));
    const std::string sample =
        sounddata::sampleEntry(sounddata::makeHeader(0, "loop", 22050, 16, 1, 0, static_cast<std::uint32_t>(data.size())), data);
    writeArchive(folder + "/sfx.flx", {sample});
    // The other archives only have to exist, so each gets a single slot with nothing in it.
    for (const char* name : {"music.flx", "speech.flx", "sfxcat.flx", "sfxtmpl.flx", "sfxassoc.flx", "sfxenv.flx"})
        writeArchive(folder + "/" + name, {""});
    SoundDatabaseConfig config;
    config.soundFolder = folder;
    config.musicPath = folder + "/music.flx";
    config.speechPath = folder + "/speech.flx";
    if (!openSoundDatabase(config)) {
        state.SkipWithError("sound database");
        return;
    }
    soundSettings.loopbackRate = 22050;
    MovingWorld world;
    // A global pointer to a local object, so it has to be cleared before this function returns
    // normally.
    soundWorld = &world;
    {
        // The inner block destroys the manager while the sound world and the database it works
        // with are still in place.
        SoundManager manager(5, 64, 1, 300, 1000, 4, 10);
        if (!manager.init(nullptr)) {
            state.SkipWithError("sound device");
            return;
        }
        for (int i = 0; i < 64; ++i) {
            std::int32_t handle = 0;
            // Lays the sounds out on an 8 x 8 grid 100 units apart, from 0 to 700 on both axes;
            // sound 10 stands at (200, 100).
            manager.addPositionalSound(0, Vector3(100.0f * (i % 8), 100.0f * (i / 8), 0), &handle, false, 50, 2000, 100);
        }
        // One update before the loop keeps the work of the first frame out of the measurement.
        manager.update();
        float x = 0;
        for (auto _ : state) {
            // The listener moves 3 units a frame along y = 350, midway between two rows, and
            // passes the last column at x = 700 on frame 234.
            x += 3.0f;
            world.at = Vector3(x, 350.0f, 0);
            benchmark::DoNotOptimize(manager.update());
        }
    }
    soundWorld = nullptr;
    // The database is closed before its folder is deleted, as Windows refuses to remove files that
    // are still open.
    closeSoundDatabase();
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_UpdateWith64PositionalSounds)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
