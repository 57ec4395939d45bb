#pragma once
// The three text files of a game folder in a temporary folder, open in the text manager: key n of
// the list names text n; text.flx and misctext.flx hold one text per key. Removed with the object.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FlexFile.h"
#include "core/GameState.h"
#include "core/HashTableWriter.h"
#include "talk/TextManager.h"

class BenchTexts {
public:
    explicit BenchTexts(const std::vector<std::string>& keys)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "q7bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder + "/static");
        const int count = static_cast<int>(keys.size());
        std::vector<HashTableWriter::Pair> pairs;
        for (int n = 0; n < count; ++n)
            pairs.push_back({keys[static_cast<std::size_t>(n)], n});
        if (!HashTableWriter::write(folder + "/static/text.dat", pairs, 4001))
            std::abort();
        for (const char* name : {"text.flx", "misctext.flx"}) {
            FlexFile archive((folder + "/static/" + name).c_str(), win::GENERIC_READ | win::GENERIC_WRITE, count, 1);
            for (int n = 0; n < count; ++n) {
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
    BenchTexts(const BenchTexts&) = delete;
    BenchTexts& operator=(const BenchTexts&) = delete;

    std::string folder;
};
