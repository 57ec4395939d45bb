#include "shell/SaveBlocks.h"

#include "core/SaveStream.h"
#include "effects/WeatherSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The weather's block of the processes file: a record written by the block is read back; saves
// from before the block held anything go straight on to the physics record, which is left alone;
// any other version fails the load.
TEST(WeatherBlock, ReadsItsRecordPassesOverOldSavesAndRefusesOtherVersions)
{
    const SaveBlocks::Block block = SaveBlocks::game().weather;
    struct Case {
        const char* name;
        std::vector<std::int32_t> words; // empty: the block's own record
        bool loads;
        long after; // bytes the load takes
    };
    const Case cases[] = {
        {"own record", {}, true, -1},
        {"old save, no physics", {0, -1, 0}, true, 0},
        {"old save, physics on map 14", {1, 14, 1, 5}, true, 0},
        {"unknown version", {9, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* file = std::tmpfile();
        SaveStream::current = file;
        SaveStream::error = false;
        if (c.words.empty())
            block.save();
        else
            std::fwrite(c.words.data(), 4, c.words.size(), file);
        const long size = std::ftell(file);
        std::rewind(file);
        EXPECT_EQ(block.load(), c.loads);
        if (c.loads) {
            EXPECT_EQ(std::ftell(file), c.after < 0 ? size : c.after);
        }
        std::fclose(file);
        SaveStream::current = nullptr;
    }
    SaveStream::error = false;
    weatherSystem.releaseResources();
}

} // namespace
