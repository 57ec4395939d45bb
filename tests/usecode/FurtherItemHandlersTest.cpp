// The ritual altar and the scrolls of the item usecode table.
#include "TriggerFixture.h"

#include "usecode/FurtherItemHandlers.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/Type.h"
#include "world/UsecodeArgs.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Sends damage, fast-area and use events straight to items in a fake world and checks what comes
// out. Rituals and opened texts end up as strings in one ordered list on that world, while candles
// are checked as real items with positions, flags and properties. Each test gets its own world, so
// the list starts empty.
constexpr int altarType = 5318;
constexpr int torchType = 1580; // a light source: base type 576

// Records the rituals and scrolls asked of the world.
class HandlerWorld : public FakeUsecodeWorld {
public:
    using FakeUsecodeWorld::FakeUsecodeWorld;
    std::vector<std::string> asked;
    void startBindRitual(Item* altar) override { asked.push_back("ritual " + std::to_string(altar->type())); }
    void openReadable(Item*, int bookKind, bool scroll) override
    {
        // The item is left out of the entry, so a test tells its items apart by book kind and by
        // order.
        asked.push_back((scroll ? "scroll " : "book ") + std::to_string(bookKind));
    }
};

std::vector<int> bases()
{
    std::vector<int> b(6000);
    // Each type is its own base, so a handler is found under the item's own number; the torch is
    // the exception.
    for (int n = 0; n < 6000; ++n)
        b[static_cast<std::size_t>(n)] = n;
    b[torchType] = 576;
    return b;
}

class FurtherItemHandlersTest : public ::testing::Test {
protected:
    FurtherItemHandlersTest() : world(bases()) { tables = buildUsecodeTables(); }
    HandlerWorld world;
    std::vector<UsecodeHandler> tables;
};

TEST_F(FurtherItemHandlersTest, FireLightsTheTorchesAroundTheAltarAndStartsTheRitual)
{
    Item* altar = world.add(altarType, {1000, 1000, 0});
    world.add(torchType, {1050, 1000, 0});
    sendUsecodeEvent(altar, usecodeEvent::Damage, nullptr, 10, 0x2);
    EXPECT_TRUE(world.asked.empty()) << "plain damage does nothing";
    // Same event and amount as before; only the added 0x40 bit starts the ritual, and comparing
    // the whole list proves it starts once.
    sendUsecodeEvent(altar, usecodeEvent::Damage, nullptr, 10, 0x40 | 0x2);
    EXPECT_EQ(world.asked, (std::vector<std::string>{"ritual 5318"}));
}

TEST_F(FurtherItemHandlersTest, TheAltarSetsItsPentagonOfCandlesOnce)
{
    Item* altar = world.add(altarType, {1000, 1000, 0});
    sendUsecodeEvent(altar, usecodeEvent::FastArea, nullptr, 1, 0);
    const std::vector<Item*> candles = world.ofType(2912);
    ASSERT_EQ(candles.size(), 5u);
    for (Item* candle : candles) {
        const WorldPoint at = world.position(candle);
        // The ring is centred at the altar plus (3, -2), not on the altar itself. Positions are
        // whole numbers, so the radius of 62 needs some tolerance.
        const float dx = static_cast<float>(at.x - 1003);
        const float dy = static_cast<float>(at.y - 998);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 62.0f, 1.5f);
        EXPECT_EQ(at.z, 13);
        EXPECT_NE(candle->flags() & Item::flagSolid, 0u);
        EXPECT_EQ(world.getProperty(candle, 88), 1);
        EXPECT_EQ(world.getProperty(candle, 61), 1);
    }
    EXPECT_EQ(world.position(candles[0]), WorldPoint(1003, 1060, 13)) << "the first corner straight ahead";
    EXPECT_NE(altar->flags() & 0x4000, 0u);
    // The first event left 0x4000 set on the altar; a repeat must add no second ring.
    sendUsecodeEvent(altar, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_EQ(world.ofType(2912).size(), 5u);
}

TEST_F(FurtherItemHandlersTest, ScrollsAndBooksOpenTheirText)
{
    Item* scroll = world.add(2165, {20, 0, 0});
    Item* blank = world.add(2171, {30, 0, 0});
    Item* book = world.add(826, {40, 0, 0});
    Item* blankBook = world.add(826, {50, 0, 0});
    world.setProperty(scroll, 77, 12);
    world.setProperty(book, 77, 620);
    sendUsecodeEvent(scroll, usecodeEvent::Use, nullptr, 0, 0);
    sendUsecodeEvent(blank, usecodeEvent::Use, nullptr, 0, 0);
    sendUsecodeEvent(book, usecodeEvent::Use, nullptr, 0, 0);
    sendUsecodeEvent(blankBook, usecodeEvent::Use, nullptr, 0, 0);
    // The kind passed on is property 77 plus one: 12 gives 13 and 620 gives 621. The two items
    // without the property must add no entry.
    EXPECT_EQ(world.asked, (std::vector<std::string>{"scroll 13", "book 621"}));
}

} // namespace
