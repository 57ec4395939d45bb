#include "shell/SaveBlocks.h"

#include "core/SaveStream.h"
#include "usecode/HintManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The hints' block of the processes file: its own record is read back, with or without a hint
// manager; saves from before the hints had a record go straight on to the combat record (whose
// version word is the hint record's too), which is left alone for the combat block; a damaged
// record is the hint block's failure, not passed on to the combat block.
TEST(HintsBlock, ReadsItsRecordAndPassesOverSavesWithoutOne)
{
    const SaveBlocks::Block block = SaveBlocks::game().hints;
    // An empty combat record of version 3 (no combatants, music level, node and countdown), then
    // the book's places (version 1, pages and sections).
    const std::vector<std::uint32_t> combat = {3, 0, 2, 7, 0, 1, 0, 0, 0};
    std::vector<std::uint32_t> entry(12, 0);
    entry[2] = 1;
    entry[3] = 1500;
    struct Case {
        const char* name;
        bool manager;
        std::vector<std::uint32_t> words; // empty: the block's own record
        bool loads;
        long taken; // bytes the load takes; -1: the whole record
    };
    std::vector<std::uint32_t> oneEntry = {3, 1};
    oneEntry.insert(oneEntry.end(), entry.begin(), entry.end());
    oneEntry.insert(oneEntry.end(), {0, 0, 0, 0});
    const Case cases[] = {
        {"own record, no manager", false, {}, true, -1},
        {"own record, manager", true, {}, true, -1},
        {"old save, combat version 3", true, {}, true, 0},
        {"old save, combat version 2", false, {2, 0, 2, 7, 1, 0}, true, 0},
        {"old save, one combatant", false, {3, 1, 4, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, true, 0},
        // Taken as a record: the stand-in holds no entries, and the manager finds no such rows.
        {"record with an entry, no manager", false, oneEntry, false, 0},
        {"record with an entry, manager", true, oneEntry, false, 0},
        // Damaged: neither a hint record nor the head of a combat record, or a record cut short.
        {"every word 0x7fffffff", true, std::vector<std::uint32_t>(8, 0x7fffffff), false, 0},
        {"every word 0x7fffffff, no manager", false, std::vector<std::uint32_t>(8, 0x7fffffff), false, 0},
        {"record cut inside its entry", true, {3, 1, 0, 0, 1, 1500}, false, 0},
        {"record cut inside its tail", false, {3, 0, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<HintManager> manager;
        if (c.manager)
            manager = std::make_unique<HintManager>();
        std::FILE* file = std::tmpfile();
        SaveStream::current = file;
        SaveStream::error = false;
        const bool own = c.words.empty() && c.taken < 0;
        if (own)
            block.save();
        else if (!c.words.empty())
            std::fwrite(c.words.data(), 4, c.words.size(), file);
        const long record = std::ftell(file);
        if (own || c.words == oneEntry || c.words.empty())
            std::fwrite(combat.data(), 4, combat.size(), file);
        std::rewind(file);
        EXPECT_EQ(block.load(), c.loads);
        if (c.loads) {
            EXPECT_EQ(std::ftell(file), c.taken < 0 ? record : c.taken);
        }
        std::fclose(file);
        SaveStream::current = nullptr;
    }
    SaveStream::error = false;
}

} // namespace
