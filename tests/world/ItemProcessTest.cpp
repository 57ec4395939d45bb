/*
 * Checks a process that holds a list of item handles and a map number: how the list grows and
 * shrinks, when the validity check ends the process, how a highlight request reaches the items,
 * and how this state is saved and loaded. The fixture puts three full records in a real pool and
 * registers that pool as the handle table's store, so handles resolve through the real table.
 * Tests call isValid() directly, and destroying an item means pointing its handle row at null. The
 * process table, handle table and hooks are global, so SetUp and TearDown reset them around each
 * test.
 */
#include "world/ItemProcess.h"

#include "core/ProcessSaveRecord.h"
#include "core/ProcessTable.h"
#include "world/Item.h"
#include "world/ItemHandleStore.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"

#include "tests/support/PoolFileWriter.h"

#include "tests/support/ProcessBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace itemprocesstest {

// One map's pools answering the handle table as the map item store does.
class PoolStore : public ItemHandleStore, public testsupport::PoolFileWriter {
public:
    int getMapNumber() const override { return 12; }
    std::uint32_t getHandleRow(const Item* item) const override
    {
        // The row is kept in the item's own property 4, which reads 0 until a row is stored. The
        // pool is reached through a const_cast because this override is const.
        return static_cast<std::uint32_t>(ItemProperty::get(const_cast<PoolStore*>(this)->fullPool(), item, 4));
    }
    void setHandleRow(Item* item, std::uint32_t row) override
    {
        ItemProperty::set(fullPool(), item, 4, static_cast<std::int32_t>(row));
    }
    std::int32_t getItemPosition(const Item* item) const override
    {
        // A position is the record's offset in the full pool; getItemAtPosition() is the inverse.
        return static_cast<std::int32_t>(const_cast<PoolStore*>(this)->fullPool().offsetOf(item));
    }
    Item* getItemAtPosition(std::int32_t position) const override
    {
        return const_cast<PoolStore*>(this)->fullPool().itemAt(static_cast<std::uint32_t>(position));
    }
};

class Mover : public ItemProcess {
public:
    Mover() { setName("Mover"); }
    void run() override {}
    void requestHighlight(bool on)
    {
        if (on)
            flags |= FlagHighlightRequested;
        else
            flags &= ~FlagHighlightRequested;
    }
};

// At namespace scope so that the tint hook, a lambda without captures, can reach it. Entries look
// like "700+" for an item of type 700 being tinted and "700-" for the tint coming off.
std::vector<std::string> tints;

class ItemProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        // A table left from an earlier test goes before this fixture's store is attached, and the
        // new one is set up with that store in place.
        ItemHandleTable::destroy();
        ItemHandleTable::setCurrentStore(&store);
        ItemHandleTable::init();
        tints.clear();
        ItemProcess::setTintFunction([](Item* item, bool on) {
            tints.push_back(std::to_string(item->type()) + (on ? "+" : "-"));
        });
        sword = store.addFull(700, 10, 10, 0);
        shield = store.addFull(701, 20, 10, 0);
        helmet = store.addFull(702, 30, 10, 0);
    }
    void TearDown() override
    {
        // Processes hold item handles, so they end while the handle table still exists. The store
        // is then detached because it dies with the fixture.
        killAllProcesses();
        initProcessTable();
        ItemHandleTable::destroy();
        ItemHandleTable::setCurrentStore(nullptr);
        ItemProcess::setTintFunction(nullptr);
        ItemProcess::setCurrentMapSource(nullptr);
    }

    static void setFlags(Item* item, std::uint32_t flags, std::uint32_t slot = Item::noEntrySlot)
    {
        item->setFlags(flags);
        item->setEntrySlot(slot);
    }
    // The record itself stays in the pool; its row now leads to null, so an entry in a process's
    // list remains but resolves to nothing.
    void destroy(Item* item) { ItemHandleTable::relocate(store.getHandleRow(item), nullptr, &store); }

    static std::vector<std::uint8_t> saved(ItemProcess& process)
    {
        int result = 0;
        std::vector<std::uint8_t> bytes = testsupport::savedProcess(process, &result);
        EXPECT_EQ(result, 1);
        return bytes;
    }
    static int load(ItemProcess& process, const std::vector<std::uint8_t>& bytes)
    {
        return testsupport::loadProcess(process, bytes);
    }
    static std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t at)
    {
        // Words are little-endian. The top byte is widened to unsigned first, because a promoted
        // int shifted by 24 would run into the sign bit for bytes of 128 and up.
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
    }
    static void setWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
    {
        for (int n = 0; n < 4; ++n)
            bytes[at + n] = static_cast<std::uint8_t>(value >> (8 * n));
    }

    PoolStore store;
    Item* sword = nullptr;
    Item* shield = nullptr;
    Item* helmet = nullptr;
};

TEST_F(ItemProcessTest, ItemListAddsRemovesAndStopsAtTen)
{
    Mover* p = new Mover;
    EXPECT_EQ(p->getKind(), 1);
    EXPECT_TRUE(p->isOnMap(-1));
    EXPECT_EQ(p->addItem(sword), 1);
    EXPECT_EQ(p->addItem(shield), 2);
    // Duplicates are accepted, and addItem() returns the new length of the list.
    EXPECT_EQ(p->addItem(sword), 3);
    EXPECT_EQ(p->addItem(helmet), 4);
    EXPECT_TRUE(p->hasItem(shield));

    EXPECT_EQ(p->removeItem(sword), 2) << "both entries of the sword go";
    EXPECT_FALSE(p->hasItem(sword));
    // Removal closes the gaps and keeps the order: {sword, shield, sword, helmet} becomes {shield,
    // helmet}, with null entries behind.
    EXPECT_EQ(p->getItemHandle(0).get(), shield);
    EXPECT_EQ(p->getItemHandle(1).get(), helmet);
    EXPECT_TRUE(p->getItemHandle(2).isNull());
    EXPECT_TRUE(p->getItemHandle(3).isNull());

    destroy(helmet);
    EXPECT_TRUE(p->hasItem(nullptr));
    EXPECT_EQ(p->removeItem(nullptr), 1) << "null removes destroyed entries";
    EXPECT_EQ(p->getItemHandle(0).get(), shield);

    // One entry is left at this point, so maxItems - 1 additions fill the list exactly. The
    // refused addition then returns the unchanged length, not an error value.
    for (int n = 1; n < ItemProcess::maxItems; ++n)
        p->addItem(sword);
    EXPECT_EQ(p->addItem(helmet), ItemProcess::maxItems) << "an eleventh item is refused";
    EXPECT_FALSE(p->hasItem(helmet));
}

TEST_F(ItemProcessTest, CheckItemsEndsTheProcessWhenAnItemIsGoneOrLeftTheFastArea)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::uint32_t slot;
        bool destroyed;
        bool valid;
    };
    // The first item, the shield, is shown in each case, so the outcome rests on the sword and the
    // check has to get past the first entry. The destroyed case repeats the flags and slot of the
    // shown one, leaving the missing item as its one cause of failure.
    const std::vector<Case> cases = {
        {"shown", Item::flagShown, 7, false, true},
        {"outside the fast area", 0, Item::noEntrySlot, false, false},
        {"outside, no entry 2047", 0, 2047, false, false},
        {"outside but dormant", Item::flagDormant, Item::noEntrySlot, false, true},
        {"holding a fast-area entry, not shown", 0, 5, false, false},
        {"destroyed", Item::flagShown, 7, true, false},
    };
    for (const Case& c : cases) {
        Mover* p = new Mover;
        p->addItem(shield);
        p->addItem(sword);
        setFlags(shield, Item::flagShown, 3);
        setFlags(sword, c.flags, c.slot);
        if (c.destroyed)
            destroy(sword);
        EXPECT_EQ(p->isValid(), c.valid) << c.name;
        EXPECT_EQ(p->hasFlag(Process::FlagTerminated), !c.valid) << c.name;
        // Ends the process in the cases where isValid() left it alive, so that it does not linger
        // into the next one.
        p->terminate();
        runProcesses();
    }

    Mover* other = new Mover;
    other->addItem(helmet);
    // With no flags and no entry slot the helmet would fail the check under the default kind 1.
    setFlags(helmet, 0);
    other->setKind(4);
    EXPECT_TRUE(other->isValid()) << "a process of another kind does not look at its items";
    EXPECT_TRUE((new Mover)->isValid()) << "a process without items is valid";
}

TEST_F(ItemProcessTest, HighlightFollowsTheRequestWhileShownAndStopsAtTheFirstFailure)
{
    Mover* p = new Mover;
    p->addItem(sword);
    p->addItem(shield);
    setFlags(sword, Item::flagShown, 3);
    setFlags(shield, Item::flagShown, 4);

    p->requestHighlight(true);
    EXPECT_TRUE(p->isValid());
    // A second check with the highlight already shown must not tint again, which is why the list
    // below has a single "700+".
    EXPECT_TRUE(p->isValid());
    EXPECT_TRUE(p->hasFlag(Process::FlagHighlightShown));
    p->requestHighlight(false);
    EXPECT_TRUE(p->isValid());
    EXPECT_FALSE(p->hasFlag(Process::FlagHighlightShown));
    EXPECT_EQ(tints, (std::vector<std::string>{"700+", "700-"}))
        << "the flag is set by the first shown item, so only it is tinted";

    tints.clear();
    p->requestHighlight(true);
    // The sword now fails first, so the shield, still shown and next in the list, must not be
    // tinted either.
    setFlags(sword, 0);
    EXPECT_FALSE(p->isValid());
    EXPECT_TRUE(tints.empty());
}

TEST_F(ItemProcessTest, SaveWritesTheLayerAfterTheProcessRecordAndLoadsItBack)
{
    Mover* p = new Mover;
    p->addItem(sword);
    p->addItem(shield);
    p->addItem(helmet);
    p->setMap(12);
    const std::vector<std::uint8_t> bytes = saved(*p);
    constexpr std::size_t layer = ProcessSaveRecord::ByteSize;
    // The layer is a version word 0, a count, one word per handle row and the map number: 4 + 4 +
    // 3 * 4 + 4 = 24 bytes.
    ASSERT_EQ(bytes.size(), layer + 24);
    EXPECT_EQ(word(bytes, layer), 0u);
    EXPECT_EQ(word(bytes, layer + 4), 3u);
    EXPECT_EQ(word(bytes, layer + 8), p->getItemHandle(0).getIndex());
    EXPECT_EQ(word(bytes, layer + 12), p->getItemHandle(1).getIndex());
    EXPECT_EQ(word(bytes, layer + 16), p->getItemHandle(2).getIndex());
    EXPECT_EQ(word(bytes, layer + 20), 12u);

    Mover* copy = new Mover;
    // Four entries against the three saved ones, so loading has to shrink the list as well as
    // overwrite it.
    copy->addItem(helmet);
    copy->addItem(helmet);
    copy->addItem(helmet);
    copy->addItem(helmet);
    ASSERT_EQ(load(*copy, bytes), 1);
    EXPECT_EQ(copy->getItemCount(), 3);
    EXPECT_EQ(copy->getItemHandle(0).get(), sword);
    EXPECT_EQ(copy->getItemHandle(2).get(), helmet);
    EXPECT_TRUE(copy->getItemHandle(3).isNull()) << "entries beyond the loaded count are released";
    EXPECT_TRUE(copy->isOnMap(12));
    // Comparing the whole image also covers the process record in front of the layer.
    EXPECT_EQ(saved(*copy), bytes);
}

TEST_F(ItemProcessTest, LoadRefusesADamagedLayerAndKeepsItsItems)
{
    Mover* p = new Mover;
    p->addItem(sword);
    p->setMap(12);
    const std::vector<std::uint8_t> good = saved(*p);
    constexpr std::size_t layer = ProcessSaveRecord::ByteSize;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"version 1", good});
    setWord(cases.back().bytes, layer, 1);
    cases.push_back({"eleven items", good});
    setWord(cases.back().bytes, layer + 4, 11);
    // Grown to the full size for eleven rows and a map number, 8 + 44 + 4 = 56 bytes, so a length
    // check alone would accept it and the limit of ten has to refuse.
    cases.back().bytes.resize(layer + 8 + 11 * 4 + 4);
    cases.push_back({"huge count", good});
    // As a signed number this is -1, and multiplied by four it no longer fits 32 bits, so a
    // careless size calculation would miss it.
    setWord(cases.back().bytes, layer + 4, 0xFFFFFFFFu);
    cases.push_back({"short rows", good});
    // Three rows and the map need 16 bytes after the count, but 8 are there.
    setWord(cases.back().bytes, layer + 4, 3);
    cases.push_back({"no map", std::vector<std::uint8_t>(good.begin(), good.end() - 4)});

    for (const Case& c : cases) {
        Mover* target = new Mover;
        // An item and map that differ from the saved ones, so even a partly applied load would
        // show.
        target->addItem(shield);
        target->setMap(5);
        EXPECT_EQ(load(*target, c.bytes), 0) << c.name;
        EXPECT_EQ(target->getItemCount(), 1) << c.name;
        EXPECT_EQ(target->getItemHandle(0).get(), shield) << c.name;
        EXPECT_TRUE(target->isOnMap(5)) << c.name;
    }
}

TEST_F(ItemProcessTest, SetMapToCurrentAsksTheGame)
{
    Mover* p = new Mover;
    // Without a source installed the current map is -1, the same value a new process has and
    // clearMap() restores.
    p->setMapToCurrent();
    EXPECT_TRUE(p->isOnMap(-1)) << "no game, no current map";
    ItemProcess::setCurrentMapSource([] { return 7; });
    p->setMapToCurrent();
    EXPECT_TRUE(p->isOnMap(7));
    p->clearMap();
    EXPECT_EQ(p->getMap(), -1);
}

} // namespace itemprocesstest
