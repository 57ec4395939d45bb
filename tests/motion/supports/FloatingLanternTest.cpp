// The floating lantern: along its path on a command word, bobbing at home, and its save record.

#include "core/SaveStream.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "motion/supports/PathPlatform.h"
#include "tests/motion/supports/SupportWorld.h"
#include "world/Item.h"
#include "world/MapItemStore.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Places a lantern item among path markers in a small test world, drives its process by hand
// through step() in milliseconds, and compares the item's place and height with worked values. A
// command takes two writes, a word in a property and then a flag on the item, and a later step
// acts on them. Saving and loading go through a temporary file, once with the version word patched
// to an older one.
class FloatingLanternTest : public SupportWorld {
protected:
    static constexpr std::uint16_t Lantern = PlainA;

    // The solid flag is cleared before the given flags are added, so passing 0 still gives a
    // non-solid lantern. Tests pass the number of their first marker as the tag.
    ItemHandle lanternAt(std::int32_t x, std::int32_t y, std::int16_t z, std::uint32_t flags, int tag)
    {
        ItemHandle item(box(Lantern, x, y, z, Vector3(-5, -5, 0), Vector3(5, 5, 10)));
        item.get()->setFlags((item.get()->flags() & ~Item::flagSolid) | flags);
        item.get()->setTag(static_cast<std::uint16_t>(tag));
        return item;
    }
};

TEST_F(FloatingLanternTest, ALanternFollowsItsPathOnCommandAndBobsAtHome)
{
    marker(1000, 1000, 100, 30);
    marker(1400, 1000, 100, 31);
    ItemHandle lantern = lanternAt(1000, 1000, 100, PathPlatform::flagBuildAtStart, 30);
    std::unique_ptr<NewFloatingLanthorn> process(NewFloatingLanthorn::start(lantern.get()));
    ASSERT_FALSE(process->path.hasPath()) << "flag 0x4000: it stays home";
    process->step(1000.0f);
    EXPECT_EQ(lantern.get()->z(), 100 + static_cast<int>(22.0f * std::sin(1.5707964f)));
    EXPECT_EQ(lantern.get()->getWorldPosition().x, 1000);

    // Start forward at 100 units a second, stopping at the end.
    lantern.get()->setProperty(PathPlatform::commandProperty, 1 | (1 << 2) | (10 << 4) | (1 << 8));
    lantern.get()->setFlags(lantern.get()->flags() | PathPlatform::flagCommand);
    // From zero, 40 steps of 25 ms end at 1000 ms, the same point of the sine as the single long
    // step above, so the expected height is again 100 + 22 = 122.
    process->time = 0.0f;
    for (int i = 0; i < 40; ++i)
        process->step(25.0f);
    ASSERT_TRUE(process->path.hasPath());
    EXPECT_NEAR(lantern.get()->getWorldPosition().x, 1100, 3);
    // The bob is added to the path's height, 100 at both markers; the tolerance leaves room for
    // heights in whole units.
    EXPECT_NEAR(lantern.get()->z(), 100 + 22.0f * std::sin(1.5707964f), 1.5f);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ASSERT_EQ(process->save(nullptr), 1);
    // Besides going back to the start, this is the repositioning C requires between writing and
    // reading one stream.
    std::rewind(file);
    NewFloatingLanthorn loaded;
    ASSERT_EQ(loaded.load(nullptr), 1);
    EXPECT_EQ(loaded.lantern.get(), lantern.get());
    EXPECT_FLOAT_EQ(loaded.path.progress, process->path.progress);
    EXPECT_FLOAT_EQ(loaded.time, process->time);
    EXPECT_EQ(loaded.endMode, 0);
    std::fclose(file);
}

TEST_F(FloatingLanternTest, ALanternStoppedOnItsPathFloatsAtItsStartingPlace)
{
    marker(1000, 1000, 100, 30);
    marker(1400, 1000, 100, 31);
    // Without the flag the lantern has its path from the start and needs no command to set out.
    ItemHandle lantern = lanternAt(1000, 1000, 100, 0, 30);
    std::unique_ptr<NewFloatingLanthorn> process(NewFloatingLanthorn::start(lantern.get()));
    ASSERT_TRUE(process->path.hasPath());
    for (int i = 0; i < 40; ++i)
        process->step(25.0f);
    ASSERT_GT(lantern.get()->getWorldPosition().x, 1040);

    lantern.get()->setProperty(PathPlatform::commandProperty, 0);
    lantern.get()->setFlags(lantern.get()->flags() | PathPlatform::flagCommand);
    // 5 seconds to get back; the height is left unchecked below because a lantern at home bobs.
    for (int i = 0; i < 200; ++i)
        process->step(25.0f);
    EXPECT_NEAR(lantern.get()->getWorldPosition().x, 1000, 1);
    EXPECT_NEAR(lantern.get()->getWorldPosition().y, 1000, 1);
}

// A record of version 1, which kept no clock, still loads: as a lantern yet to run.
TEST_F(FloatingLanternTest, ARecordOfVersionOneLoads)
{
    marker(1000, 1000, 100, 30);
    ItemHandle lantern = lanternAt(1000, 1000, 100, PathPlatform::flagBuildAtStart, 30);
    std::unique_ptr<NewFloatingLanthorn> process(NewFloatingLanthorn::start(lantern.get()));
    process->step(500.0f);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ASSERT_EQ(process->save(nullptr), 1);
    // The version word follows the item process record: the 136-byte base, its version, one item
    // row and the map.
    constexpr long VersionAt = 136 + 4 + 4 + 4 + 4;
    std::fseek(file, VersionAt, SEEK_SET);
    std::uint32_t version = 0;
    ASSERT_EQ(std::fread(&version, 4, 1, file), 1u);
    // Confirms the offset, 136 + 16 = 152, before anything is overwritten; with another layout the
    // write below would spoil a different field.
    ASSERT_EQ(version, NewFloatingLanthorn::Version);
    const std::uint32_t old = 1;
    // The read moved the position on to 156, and C wants a seek between a read and a write.
    std::fseek(file, VersionAt, SEEK_SET);
    std::fwrite(&old, 4, 1, file);
    std::rewind(file);
    NewFloatingLanthorn loaded;
    ASSERT_EQ(loaded.load(nullptr), 1);
    EXPECT_EQ(loaded.lantern.get(), lantern.get());
    EXPECT_FLOAT_EQ(loaded.time, process->time);
    EXPECT_EQ(loaded.home, process->home);
    std::fclose(file);
}

} // namespace
