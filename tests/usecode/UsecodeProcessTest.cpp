/*
 * Runs a small usecode process against a fake world to check two things: its fields survive a save
 * and a load into a second process, and it ends once its item is destroyed. Each step changes the
 * state and a byte of the work area, so the saved record has something to lose. The tests never
 * delete a process; the fixture kills them all at the end.
 */
#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "usecode/UsecodeProcess.h"
#include "world/Item.h"

#include "tests/support/ProcessBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class Stepper : public UsecodeProcess {
public:
    Stepper() = default;
    explicit Stepper(const UsecodeArgs& args) : UsecodeProcess(args)
    {
        setName("Stepper");
        procType = 200;
        state = 0;
    }
    void run() override
    {
        ++state;
        // The state rises before the write, so the first step stores 3 at index 1 % dataSize; the
        // remainder keeps the index inside the array.
        data[state % dataSize] = static_cast<std::uint8_t>(state * 3);
        ++runs;
    }
    int runs = 0;
};

class UsecodeProcessTest : public ::testing::Test {
protected:
    UsecodeProcessTest() { initProcessTable(); }
    ~UsecodeProcessTest() override
    {
        // This body runs before the member world is destroyed, so the processes go while their
        // items still exist.
        killAllProcesses();
        initProcessTable();
    }

    static std::vector<std::uint8_t> saved(Process& process)
    {
        int result = 0;
        std::vector<std::uint8_t> bytes = testsupport::savedProcess(process, &result);
        EXPECT_EQ(result, 1);
        return bytes;
    }
    static int load(Process& process, const std::vector<std::uint8_t>& bytes)
    {
        return testsupport::loadProcess(process, bytes);
    }

    FakeUsecodeWorld world{std::vector<int>(600, 0)};
};

TEST_F(UsecodeProcessTest, SaveAndLoadRestoreItemsValuesWorkAreaAndStep)
{
    Item* chest = world.add(590, {10, 20, 0});
    UsecodeArgs args;
    args.item = chest;
    args.arg = -3;
    args.value = 77;
    auto* process = new Stepper(args);
    EXPECT_EQ(process->getRunMask(), 63u);
    EXPECT_EQ(process->getItemCount(), 1);
    for (int n = 0; n < 5; ++n)
        process->run();
    const std::vector<std::uint8_t> bytes = saved(*process);

    auto* copy = new Stepper;
    ASSERT_EQ(load(*copy, bytes), 1);
    EXPECT_EQ(copy->getItem().get(), chest);
    EXPECT_TRUE(copy->getOther().isNull());
    EXPECT_EQ(copy->getArg(), -3);
    EXPECT_EQ(copy->getValue(), 77);
    EXPECT_EQ(copy->getState(), 5);
    // Everything after the pid-bearing Process record reads back the same.
    const std::vector<std::uint8_t> again = saved(*copy);
    // The three-iterator std::equal below reads as many bytes from the first record as the second
    // one holds, so the sizes must match first.
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_TRUE(std::equal(again.begin() + 136, again.end(), bytes.begin() + 136));

    // Another layer version, or a record cut short, is refused.
    std::vector<std::uint8_t> other = bytes;
    // The record ends with six four-byte values and the work area, so this layer's version is
    // found by counting back from the end.
    const std::size_t layer = bytes.size() - (4 * 6 + UsecodeProcess::dataSize);
    other[layer] = 1;
    EXPECT_EQ(load(*copy, other), 0);
    other = bytes;
    other.resize(bytes.size() - 2);
    EXPECT_EQ(load(*copy, other), 0);
}

TEST_F(UsecodeProcessTest, DestroyedItemEndsTheProcessBeforeItsStep)
{
    Item* chest = world.add(590, {10, 20, 0});
    UsecodeArgs args;
    args.item = chest;
    auto* process = new Stepper(args);
    // Taken now, because the pointer must not be used once the process has ended.
    const int pid = process->getPid();
    runProcesses();
    EXPECT_EQ(process->runs, 1);
    world.destroy(chest);
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
}

} // namespace
