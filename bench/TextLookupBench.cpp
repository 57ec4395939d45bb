// Text lookups over 20,000 texts: by key through the hashed key table, and by number in the
// miscellaneous-text archive.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FlexFile.h"
#include "core/HashTableWriter.h"
#include "shell/GameState.h"
#include "shell/TextManager.h"

namespace {

constexpr int TextCount = 20000;

std::string keyOf(int n)
{
    return "Line " + std::to_string(n) + " of the sample conversation, spoken slowly.";
}

// The three text files in a temporary game folder, written once per run and removed at exit.
class BenchTexts {
public:
    BenchTexts()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "q7bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder + "/static");
        std::vector<HashTableWriter::Pair> keys;
        for (int n = 0; n < TextCount; ++n)
            keys.push_back({keyOf(n), n});
        if (!HashTableWriter::write(folder + "/static/text.dat", keys, 4001))
            std::abort();
        for (const char* name : {"text.flx", "misctext.flx"}) {
            FlexFile archive((folder + "/static/" + name).c_str(), win::GENERIC_READ | win::GENERIC_WRITE, TextCount, 1);
            for (int n = 0; n < TextCount; ++n) {
                std::vector<std::uint8_t> bytes(2 * (20 + n % 60), static_cast<std::uint8_t>('a' + n % 26));
                archive.writeEntry(n, bytes.data(), static_cast<std::int32_t>(bytes.size()), AllocAtEnd);
            }
            archive.close();
        }
        dataFolder = folder;
        TextManager::open(false);
        if (!TextManager::hasMiscArchive())
            std::abort();
    }
    ~BenchTexts()
    {
        TextManager::close();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
};

BenchTexts& texts()
{
    static BenchTexts instance;
    return instance;
}

void byKey(benchmark::State& state)
{
    texts();
    std::vector<std::string> keys;
    for (int n = 0; n < TextCount; n += 7)
        keys.push_back(keyOf(n));
    std::size_t i = 0;
    std::vector<std::uint16_t> buffer(200);
    for (auto _ : state) {
        std::int32_t id = 0;
        std::int32_t length = 0;
        const std::string& key = keys[i++ % keys.size()];
        if (!TextManager::findTextId(key.c_str(), id) || !TextManager::getTextLength(id, length) ||
            !TextManager::readText(id, buffer.data()))
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(byKey);

void byNumber(benchmark::State& state)
{
    texts();
    int n = 0;
    std::vector<std::uint16_t> buffer(200);
    for (auto _ : state) {
        std::int32_t length = 0;
        const int id = (n += 7919) % TextCount;
        if (!TextManager::getMiscTextLength(id, length) || !TextManager::readMiscText(id, buffer.data()))
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(byNumber);

} // namespace

BENCHMARK_MAIN();
