#include "world/fastarea/FastArea.h"

#include <array>
#include <cstdint>
#include <map>

#include <gtest/gtest.h>

#include "tests/world/FastAreaTestFixture.h"
#include "world/HintSink.h"
#include "world/NpcRecords.h"

namespace {

using namespace fastareatest;

constexpr std::uint16_t DayNpc = 20;   // present from minute 480 to 600
constexpr std::uint16_t NightNpc = 21; // present outside minutes 480 to 600

std::array<std::uint8_t, NpcRecords::recordSize * NpcRecords::count> presenceNpcTable{};

std::uint8_t* presenceNpcRecord(int npc)
{
    return presenceNpcTable.data() + static_cast<std::size_t>(npc) * NpcRecords::recordSize;
}

class FastAreaPresenceTest : public FastAreaTest {
protected:
    void SetUp() override
    {
        FastAreaTest::SetUp();
        presenceNpcTable.fill(0);
        // The NPC flag word sits at byte 72 of a record.
        for (int npc : {DayNpc, NightNpc})
            presenceNpcRecord(npc)[73] = 0x08;
        NpcRecords::setSources(presenceNpcRecord, nullptr);
    }

    void TearDown() override
    {
        NpcRecords::setSources(nullptr, nullptr);
        FastAreaTest::TearDown();
    }

    // Property 86 holds the window: first minute low, last minute high.
    void placeNpc(std::uint16_t type, std::int32_t x, std::uint32_t window)
    {
        MapItemStore& items = store(FirstMap);
        Item* item = items.createItem(type, 7, x, 8704, 0, 0);
        ASSERT_NE(item, nullptr);
        items.setProperty(item, 86, static_cast<std::int32_t>(window));
        ASSERT_NE(items.placeItem(x, 8704, 0, nullptr), nullptr);
    }
};

// A story NPC enters the fast area only while the minute of the day lies in its window.
TEST_F(FastAreaPresenceTest, StoryNpcsEnterOnlyInsideTheirWindow)
{
    placeNpc(DayNpc, 8704, (600u << 16) | 480u);
    placeNpc(NightNpc, 8760, (480u << 16) | 600u);
    struct Case {
        std::uint32_t minute;
        bool day;
        bool night;
    };
    const Case cases[] = {{0, false, true},    {479, false, true}, {480, true, true},  {540, true, false},
                          {600, true, true},   {601, false, true}, {1439, false, true}};
    for (const Case& c : cases) {
        area->update(nullptr, nullptr, 0, 1);
        events.clear();
        clockTime = c.minute * 9000 + 4500;
        lookAt(8704, 8704, true);
        EXPECT_EQ(count(DayNpc, 5, 1), c.day ? 1 : 0) << "minute " << c.minute;
        EXPECT_EQ(count(NightNpc, 5, 1), c.night ? 1 : 0) << "minute " << c.minute;
    }
}

// Items with a hint (property 83) are handed to the hint service as they enter, dormant ones too;
// while a saved game is read only dormant ones are.
TEST_F(FastAreaPresenceTest, ItemsWithAHintAreHandedToTheHintService)
{
    static std::map<int, int> hinted;
    HintSink::addItem = [](Item* item) { ++hinted[item->type()]; };
    const std::uint32_t dormant = Item::flagDormant;
    struct Kind {
        std::uint16_t type;
        std::uint32_t flags;
        std::int32_t hint;
    };
    const Kind kinds[] = {{PlainA, 0, 1}, {PlainB, 0, 0}, {DormantChest, dormant, 1}, {DormantWithEvents, dormant, 1}};
    std::int32_t x = 8600;
    for (const Kind& k : kinds) {
        MapItemStore& items = store(FirstMap);
        ASSERT_NE(items.createItem(k.type, 7, x, 8704, 0, k.flags), nullptr);
        Item* item = items.placeItem(x, 8704, 0, nullptr);
        ASSERT_NE(item, nullptr);
        items.setProperty(item, 83, k.hint);
        x += 40;
    }
    struct Case {
        bool loading;
        std::map<int, int> expected;
    };
    const Case cases[] = {{false, {{PlainA, 1}, {DormantChest, 1}, {DormantWithEvents, 1}}},
                          {true, {{DormantChest, 1}, {DormantWithEvents, 1}}}};
    for (const Case& c : cases) {
        area->update(nullptr, nullptr, 0, 1);
        hinted.clear();
        loadingSavedGame = c.loading;
        lookAt(8704, 8704, true);
        EXPECT_EQ(hinted, c.expected) << "loading " << c.loading;
    }
    loadingSavedGame = false;
    HintSink::addItem = nullptr;
}

} // namespace
