/*
 * Checks the property chains attached to item records and the packed fields of the records
 * themselves. A full record holds the offset of its first property block, blocks link to each
 * other inside the page pool, and an absent property reads as a default that depends on its id.
 * The chain tests add and remove values and then look at both the values and the block count,
 * since a wrong relink can leave either one intact. Compact records carry no chain: writes to them
 * are ignored and reads give the defaults.
 */
#include "world/Item.h"
#include "world/ItemPagePool.h"
#include "world/ItemProperty.h"

#include "tests/support/PoolFileWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

class ItemPropertyTest : public ::testing::Test {
protected:
    // Must stay the first member: the reference and both items below are initialised from it in
    // declaration order.
    testsupport::PoolFileWriter pools;
    ItemPagePool& full = pools.fullPool();
    Item* item = pools.addFull(1000, 5000, 9000, 12);
    Item* compact = pools.addCompact(1000, 5000, 9000, 12);
};

TEST_F(ItemPropertyTest, AbsentPropertiesReadTheirDefaults)
{
    struct Case {
        int id;
        std::int32_t expected;
    };
    // Just the low byte of an id counts: 17 + 256 = 273 reads as property 17 and gives its default
    // of 1.
    for (const Case& c : std::vector<Case>{{7, 20}, {17, 1}, {66, 100}, {73, 100}, {74, 100}, {75, 100}, {70, -1},
                                           {71, -1}, {82, 1000}, {4, 0}, {191, 0}, {17 + 256, 1}}) {
        EXPECT_EQ(ItemProperty::get(full, item, c.id), c.expected) << c.id;
        EXPECT_EQ(ItemProperty::get(full, compact, c.id), c.expected) << c.id;
    }
}

TEST_F(ItemPropertyTest, WritingTheDefaultRemovesAndCompactRecordsIgnoreWrites)
{
    ItemProperty::set(full, item, 17, 5);
    EXPECT_EQ(ItemProperty::get(full, item, 17), 5);
    EXPECT_EQ(ItemProperty::get(full, item, 17 + 256), 5);
    ItemProperty::set(full, item, 17, 1);
    // An offset of 0 means no chain, so storing the default has to free the emptied block as well
    // as drop the value.
    EXPECT_EQ(item->propertiesOffset(), 0u);
    EXPECT_EQ(ItemProperty::get(full, item, 17), 1);

    ItemProperty::set(full, compact, 17, 5);
    EXPECT_EQ(ItemProperty::get(full, compact, 17), 1);
}

TEST_F(ItemPropertyTest, FourthShortPropertyGetsANewHeadBlockLinkingTheFirst)
{
    // Three values fill one block, so the fourth needs another, which becomes the new head.
    for (int id : {10, 11, 12})
        ItemProperty::set(full, item, id, id * 100);
    EXPECT_EQ(ItemProperty::countBlocks(full, item), 1);
    const std::uint32_t first = item->propertiesOffset();
    ItemProperty::set(full, item, 13, 1300);
    EXPECT_EQ(ItemProperty::countBlocks(full, item), 2);
    const std::uint8_t* head = full.blockAt(item->propertiesOffset());
    ASSERT_NE(head, nullptr);
    // Byte 0 is the number of used slots, followed by their ids; id 255 marks a link. Here slot 0
    // is property 13, and slot 1 is the link, with its target offset stored at byte 8.
    EXPECT_EQ(head[0], 2);
    EXPECT_EQ(head[1], 13);
    EXPECT_EQ(head[2], 255);
    EXPECT_EQ(ItemPagePool::loadU32(head + 8), first);
    for (int id : {10, 11, 12, 13})
        EXPECT_EQ(ItemProperty::get(full, item, id), id * 100);

    // The head's only real property goes: the head is freed and the first block is the chain.
    ItemProperty::set(full, item, 13, 0);
    EXPECT_EQ(item->propertiesOffset(), first);
    EXPECT_EQ(ItemProperty::countBlocks(full, item), 1);
    // Removing a middle slot moves the last slot into it.
    ItemProperty::set(full, item, 10, 0);
    EXPECT_EQ(ItemProperty::get(full, item, 11), 1100);
    EXPECT_EQ(ItemProperty::get(full, item, 12), 1200);
    EXPECT_EQ(full.blockAt(first)[0], 2);
    ItemProperty::freeAll(full, item);
    EXPECT_EQ(item->propertiesOffset(), 0u);
    EXPECT_EQ(ItemProperty::get(full, item, 11), 0);
}

TEST_F(ItemPropertyTest, RemovingALowerBlockRelinksThePreviousOne)
{
    for (int id : {20, 21, 22, 23, 24})
        ItemProperty::set(full, item, id, id);
    // Chain: {24, link} -> {23, link} -> {20, 21, 22}: new ids go to the last short block reached.
    EXPECT_EQ(ItemProperty::countBlocks(full, item), 3);
    // Zero is the default for these ids, so the writes are removals. They empty the tail block,
    // and the two blocks before it have to keep their own values.
    for (int id : {20, 21, 22})
        ItemProperty::set(full, item, id, 0);
    EXPECT_EQ(ItemProperty::countBlocks(full, item), 2);
    EXPECT_EQ(ItemProperty::get(full, item, 23), 23);
    EXPECT_EQ(ItemProperty::get(full, item, 24), 24);
    // The middle block holds only its link: removing 23 frees it and the head links past it.
    ItemProperty::set(full, item, 23, 0);
    EXPECT_EQ(ItemProperty::countBlocks(full, item), 1);
    EXPECT_EQ(ItemProperty::get(full, item, 24), 24);
    // The freed halves went back to the page.
    const std::uint32_t page = full.offsetOf(item) & ~4095u;
    // One block in use is the head with property 24; a higher count would mean a removed block was
    // never released.
    EXPECT_EQ(full.pageField(page, ItemPagePool::fieldBlocksInUse), 1u);
}

TEST_F(ItemPropertyTest, WidePropertiesHoldTwelveBytes)
{
    const std::array<std::uint8_t, 12> value = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ItemProperty::set(full, item, 30, 7);
    ItemProperty::setWide(full, item, 200, value.data());
    const std::uint8_t* read = ItemProperty::getWide(full, item, 200);
    ASSERT_NE(read, nullptr);
    // The bytes are copied into the pool, so the caller's array may go away afterwards.
    EXPECT_NE(read, value.data());
    EXPECT_EQ(std::memcmp(read, value.data(), 12), 0);
    EXPECT_EQ(ItemProperty::get(full, item, 30), 7);
    // A wide value is invisible to get(), which reports the default for the id.
    EXPECT_EQ(ItemProperty::get(full, item, 200), 0);
    // A null value removes the wide property, leaving the one block that holds property 30.
    ItemProperty::setWide(full, item, 200, nullptr);
    EXPECT_EQ(ItemProperty::getWide(full, item, 200), nullptr);
    EXPECT_EQ(ItemProperty::get(full, item, 30), 7);
    EXPECT_EQ(ItemProperty::countBlocks(full, item), 1);
}

TEST_F(ItemPropertyTest, ACorruptChainEndsTheWalk)
{
    // An offset far outside the pool has to end the walk: the read falls back to the default of 1
    // and no block is counted.
    item->setPropertiesOffset(0x7FFFFFF0);
    EXPECT_EQ(ItemProperty::get(full, item, 17), 1);
    EXPECT_EQ(ItemProperty::countBlocks(full, item), 0);
    // A block that links to itself.
    item->setPropertiesOffset(0);
    ItemProperty::set(full, item, 40, 1);
    std::uint8_t* block = full.blockAt(item->propertiesOffset());
    // Two slots used, the second a link back to this same block. Looking up the absent id 41
    // follows that link, so without a bound on the walk the test would never return.
    block[0] = 2;
    block[2] = 255;
    ItemPagePool::storeU32(block + 8, item->propertiesOffset());
    EXPECT_EQ(ItemProperty::get(full, item, 41), 0);
}

TEST(ItemRecordTest, OrientationPacking)
{
    testsupport::PoolFileWriter pools;
    Item* item = pools.addFull(1, 0, 0, 0);
    Quaternion q = item->getOrientation();
    EXPECT_EQ(item->orientationComponent(3), -32768); // identity: w = 1.0 packs as -32768
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    EXPECT_FLOAT_EQ(q.x, 0.0f);

    item->setOrientation(Quaternion(0.5f, -0.5f, 0.25f, -1.0f));
    // Components are stored in the order x, y, z, w, while the constructor takes w first, and each
    // is scaled by 32768: x = -0.5 becomes -16384. Both w = 1.0 and z = -1.0 end up as -32768,
    // because +32768 does not fit 16 bits; unpacking therefore reads that value as +1 for w and as
    // -1 for z.
    EXPECT_EQ(item->orientationComponent(0), -16384);
    EXPECT_EQ(item->orientationComponent(1), 8192);
    EXPECT_EQ(item->orientationComponent(2), -32768);
    EXPECT_EQ(item->orientationComponent(3), 16384);
    q = item->getOrientation();
    EXPECT_FLOAT_EQ(q.w, 0.5f);
    EXPECT_FLOAT_EQ(q.z, -1.0f);

    item->setOrientationAfterContainer();
    EXPECT_FLOAT_EQ(item->getOrientation().w, 1.0f);
}

TEST(ItemRecordTest, FieldsAndFlags)
{
    testsupport::PoolFileWriter pools;
    Item* full = pools.addFull(600, 4096 + 10, 20, -5, 0x30 | 0x2);
    // A record stores its offset within a 4096-unit cell, so 4106 becomes 10.
    EXPECT_EQ(full->x(), 10);
    EXPECT_EQ(full->y(), 20);
    EXPECT_EQ(full->z(), -5);
    EXPECT_EQ(full->type(), 600);
    EXPECT_EQ(full->flags() & 0x36u, 0x6u); // shown and draw list cleared, unplaced set, solid kept
    EXPECT_EQ(full->entrySlot(), Item::noEntrySlot);
    full->setTag(77);
    full->setAppearance(123);
    EXPECT_EQ(full->tag(), 77);
    EXPECT_EQ(full->appearance(), 123);
    full->setEntrySlot(5);
    EXPECT_EQ(full->entrySlot(), 5u);
    // The entry slot shares a word with the flags, above the low 21 bits, so storing slot 5 must
    // leave those bits at 0x6.
    EXPECT_EQ(full->flags() & 0x1FFFFFu, 0x6u);
    full->setFlags(full->flags() | Item::flagContained);
    full->setContainer(0x1234, true);
    EXPECT_EQ(full->containerOffset(), 0x1234u);
    EXPECT_TRUE(full->containerInNpcPossessions());

    Item* compact = pools.addCompact(600, 0, 0, 0);
    compact->setTag(5);
    // A compact record has no room for a tag; the write is dropped and the read gives 0.
    EXPECT_EQ(compact->tag(), 0);
    EXPECT_EQ(compact->propertiesOffset(), 0u);
    EXPECT_EQ(compact->size(), Item::compactSize);
}

} // namespace
