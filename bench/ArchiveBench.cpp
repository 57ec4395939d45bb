/*
 * Measures what reading through FlexFile costs over plain sequential reads of the same file. Both
 * benchmarks share one archive, built on first use, and read it through once before timing, so
 * that the timed passes normally find it in the page cache. Each reports bytes processed, which
 * makes their throughputs comparable.
 */
#include "core/FlexFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A lower bound: entries are added until their sizes reach 67,108,864 bytes.
constexpr std::int64_t ArchiveBytes = 64ll << 20;

// A 64 MB archive of mixed entry sizes (from 40 bytes to 1 MB), written once per run in a
// temporary folder and removed at exit.
class BenchArchive {
public:
    BenchArchive()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "q7bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        path = folder + "/bench.flx";

        const std::vector<std::int32_t> sizes = {40, 1000, 16384, 262144, 3000, 128, 65536, 1 << 20, 700, 9000};
        std::vector<std::int32_t> plan;
        std::int64_t total = 0;
        // One round of the ten sizes is 1,406,508 bytes. After 47 rounds 1,002,988 bytes are still
        // wanted, and the eighth size, 1 MB, passes that, so the plan ends at 478 entries and
        // 67,502,684 bytes.
        for (std::size_t i = 0; total < ArchiveBytes; ++i) {
            plan.push_back(sizes[i % sizes.size()]);
            total += plan.back();
        }
        FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, static_cast<std::int32_t>(plan.size()), 4);
        // As long as the largest entry, so every entry can be written as a prefix of this one
        // buffer.
        std::vector<char> data(1 << 20);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 131 + 7);
        for (std::size_t i = 0; i < plan.size(); ++i) {
            // A short write would leave less to read than planned and falsify the timings, so it
            // ends the run.
            if (archive.writeEntry(static_cast<int>(i), data.data(), plan[i], AllocAtEnd) != plan[i])
                std::abort();
        }
        entryCount = static_cast<int>(plan.size());
        largest = 1 << 20;
    }
    ~BenchArchive()
    {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::string folder;
    std::string path;
    int entryCount = 0;
    int largest = 0;
};

BenchArchive& archiveFile()
{
    // Built at the first call and destroyed at normal exit, so both benchmarks pay for one archive
    // between them, outside their timed loops.
    static BenchArchive archive;
    return archive;
}

// Reads to the end in pieces of the buffer's size, each overwriting the last, and answers the
// bytes read. The buffer must not be empty: a read of size 0 returns 0, which ends the loop like
// the end of the file or an error.
std::int64_t rawRead(const std::string& path, std::vector<char>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        total += n;
    }
    ::close(fd);
    return total;
}

// Every entry of the archive through the archive class, one read per entry.
void archiveReadAllEntries(benchmark::State& state)
{
    BenchArchive& bench = archiveFile();
    std::vector<char> buffer(static_cast<std::size_t>(bench.largest));
    // Warms the page cache; otherwise the first iteration could be timing the disk.
    rawRead(bench.path, buffer);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Opened anew in each iteration, so the time includes opening and closing the archive.
        FlexFile archive(bench.path.c_str(), win::GENERIC_READ, 0, 1);
        // The buffer has the size of the largest entry, so each entry fits, and each overwrites
        // the one before.
        for (int i = 0; i < archive.getEntryCount(); ++i)
            bytes += archive.readEntry(i, buffer.data(), -1, 0);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(bytes);
    state.counters["entries"] = bench.entryCount;
}
BENCHMARK(archiveReadAllEntries)->Unit(benchmark::kMillisecond);

// The same file read from start to end in 1 MB reads.
void rawSequentialRead(benchmark::State& state)
{
    BenchArchive& bench = archiveFile();
    std::vector<char> buffer(1 << 20);
    rawRead(bench.path, buffer);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Counts the whole file, whereas the benchmark above sums what readEntry returns.
        bytes += rawRead(bench.path, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(rawSequentialRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
