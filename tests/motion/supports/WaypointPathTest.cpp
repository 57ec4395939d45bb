// Waypoint paths through tagged marker items: ordering by tag, sampling, timing along the path,
// its ends, orientations between markers and the save record.

#include "core/SaveStream.h"
#include "motion/supports/WaypointPath.h"
#include "tests/world/FastAreaWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

class WaypointPathTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap}, 16);
        ASSERT_FALSE(HasFatalFailure());
        ItemHandleTable::init();
        currentItemStore = maps[FirstMap]->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
    }

    void TearDown() override
    {
        WaypointPath::setTriggerHook({});
        ItemHandleTable::setCurrentStore(nullptr);
        currentItemStore = nullptr;
        tearDownWorld();
    }

    Item* place(std::uint16_t type, std::int32_t x, std::int32_t y, std::int16_t z, int tag = 0, float heading = 0.0f)
    {
        MapItemStore& store = *maps[FirstMap]->itemStore();
        Item* item = store.createItem(type, 7, x, y, z, 0) ? store.placeItem(x, y, z, nullptr) : nullptr;
        if (item) {
            item->setTag(static_cast<std::uint16_t>(tag));
            Quaternion q;
            q.setRotationZ(heading);
            item->setOrientation(q);
        }
        return item;
    }

    Item* marker(std::int32_t x, std::int32_t y, int tag, float heading = 0.0f)
    {
        return place(WaypointPath::markerType, x, y, 0, tag, heading);
    }
};

TEST_F(WaypointPathTest, MarkersInTagOrderMakeThePath)
{
    Item* platform = place(PlainA, 500, 500, 0);
    marker(564, 500, 11);
    marker(500, 500, 10);
    WaypointPath path;
    ASSERT_TRUE(path.build(*platform, 10));
    EXPECT_EQ(path.samples.size(), 4u) << "64 units: 2 samples a marker";
    EXPECT_FLOAT_EQ(path.totalLength(), 64.0f);
    EXPECT_FLOAT_EQ(path.progress, 0.0f);
    EXPECT_EQ(path.firstMarker.get()->tag(), 10);
    EXPECT_TRUE(path.build(*platform, 10)) << "the same tag again changes nothing";

    // Tags with a gap end the path before it; a repeated tag cuts the marker before it too.
    for (int t : {20, 21, 23})
        marker(600 + 30 * (t - 20), 700, t);
    WaypointPath gap;
    ASSERT_TRUE(gap.build(*platform, 20));
    EXPECT_EQ(gap.orientations.size(), 2u);
    for (int t : {30, 31, 32, 32})
        marker(600 + 30 * (t - 30), 900 + static_cast<int>(gap.samples.size()), t);
    WaypointPath repeated;
    EXPECT_FALSE(repeated.build(*platform, 30));
    EXPECT_FALSE(repeated.build(*platform, 0));
    EXPECT_FALSE(repeated.build(*platform, 40)) << "no markers";

    // A marker swapped into its place is not cut for a repeat of its tag: 60, 62, 61, 61 orders
    // into 60, 61, 62 and the path ends at the missing 63.
    for (int t : {60, 62, 61, 61})
        marker(600 + 30 * (t - 60), 1100, t);
    WaypointPath swapped;
    ASSERT_TRUE(swapped.build(*platform, 60));
    ASSERT_EQ(swapped.orientations.size(), 3u);
    EXPECT_EQ(swapped.lastMarker.get()->tag(), 62);

    // Coincident markers still give two samples and a path of length 0.
    marker(300, 300, 50);
    marker(300, 300, 51);
    WaypointPath still;
    ASSERT_TRUE(still.build(*platform, 50));
    EXPECT_EQ(still.samples.size(), 2u);
    Vector3 p;
    Quaternion q;
    EXPECT_TRUE(still.evaluate(p, q));
    EXPECT_EQ(p, Vector3(300, 300, 0));
}

TEST_F(WaypointPathTest, TravelTimingEndsAndOrientation)
{
    // A straight path of three markers 128 apart along x, turning from heading 0 to pi/2.
    Item* platform = place(PlainA, 1000, 500, 0);
    marker(1000, 500, 5, 0.0f);
    marker(1128, 500, 6, 0.7853982f);
    marker(1256, 500, 7, 1.5707964f);
    WaypointPath path;
    ASSERT_TRUE(path.build(*platform, 5));
    path.speed = 70.0f;
    EXPECT_NEAR(path.totalLength(), 256.0f, 0.01f);
    EXPECT_EQ(path.advance(WaypointPath::flagBounce, 1000.0f), 0);
    Vector3 p;
    Quaternion q;
    ASSERT_TRUE(path.evaluate(p, q));
    EXPECT_NEAR(p.x, 1070.0f, 0.5f) << "70 units after a second";
    EXPECT_NEAR(p.y, 500.0f, 0.01f);
    EXPECT_NEAR(q.getRotationZ(), 70.0f / path.markerLengths[1] * 0.7853982f, 0.002f);
    EXPECT_NEAR(path.markerLengths[1], 128.0f, 256.0f / 24.0f) << "the sample nearest the middle marker";
    path.undo();
    EXPECT_FLOAT_EQ(path.progress, 0.0f);

    // Bouncing with the end trigger: the last marker's script 2 runs, then the first's.
    std::vector<int> triggered;
    WaypointPath::setTriggerHook([&](Item* item, int script) {
        EXPECT_EQ(script, 2);
        triggered.push_back(item->tag());
    });
    // Travels the frames (at 70 units a second) that bring the progress to a point short of the ends.
    auto travelTo = [&path](float at) {
        const float ms = std::fabs(at - path.progress) / path.speed * 1000.0f;
        ASSERT_EQ(path.advance(WaypointPath::flagBounce, ms), 0);
        ASSERT_NEAR(path.progress, at, 0.001f);
    };
    travelTo(250.0f);
    EXPECT_EQ(path.advance(WaypointPath::flagBounce | WaypointPath::flagEndTrigger, 100.0f), 1);
    EXPECT_FLOAT_EQ(path.direction, -1.0f);
    EXPECT_NEAR(path.progress, path.totalLength() - 1.0f, 0.001f);
    travelTo(3.0f);
    EXPECT_EQ(path.advance(WaypointPath::flagBounce | WaypointPath::flagEndTrigger, 100.0f), 2);
    EXPECT_FLOAT_EQ(path.direction, 1.0f);
    EXPECT_EQ(triggered, (std::vector<int>{7, 5}));
    // Wrapping jumps to the other end; without either flag the progress stays at the end.
    travelTo(250.0f);
    EXPECT_EQ(path.advance(WaypointPath::flagWrap, 100.0f), 1);
    EXPECT_FLOAT_EQ(path.progress, 0.0f);
    travelTo(250.0f);
    EXPECT_EQ(path.advance(0, 100.0f), 1);
    ASSERT_TRUE(path.evaluate(p, q));
    EXPECT_NEAR(p.x, 1255.0f, 0.5f);
    EXPECT_NEAR(q.getRotationZ(), 1.5707964f, 0.02f);

    // A platform standing part-way along starts from its own place (within a sample's spacing).
    Item* along = place(PlainB, 1100, 500, 0);
    WaypointPath fromThere;
    ASSERT_TRUE(fromThere.build(*along, 5));
    EXPECT_NEAR(fromThere.progress, 100.0f, 256.0f / 24.0f);
}

TEST_F(WaypointPathTest, SaveRecordRoundTrips)
{
    Item* platform = place(PlainA, 1000, 500, 0);
    marker(1000, 500, 5);
    marker(1100, 600, 6, 1.0f);
    marker(1300, 600, 7, 2.0f);
    WaypointPath path;
    ASSERT_TRUE(path.build(*platform, 5));
    path.speed = 70.0f;
    path.advance(WaypointPath::flagBounce, 1500.0f);
    Vector3 p;
    Quaternion q;
    path.evaluate(p, q);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ASSERT_TRUE(path.save());
    std::rewind(file);
    WaypointPath loaded;
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(loaded.samples.size(), path.samples.size());
    EXPECT_EQ(loaded.tag, 5);
    EXPECT_FLOAT_EQ(loaded.progress, path.progress);
    EXPECT_EQ(loaded.sampleCursor, path.sampleCursor);
    EXPECT_EQ(loaded.lastMarker.get(), path.lastMarker.get());
    Vector3 p2;
    Quaternion q2;
    ASSERT_TRUE(loaded.evaluate(p2, q2));
    EXPECT_EQ(p2, p);
    EXPECT_EQ(q2, q);

    // Another version, or counts that disagree, are refused with no path left.
    std::rewind(file);
    SaveStream::writeU32(1);
    std::rewind(file);
    EXPECT_FALSE(loaded.load());
    EXPECT_FALSE(loaded.hasPath());
    std::rewind(file);
    SaveStream::writeU32(0);
    SaveStream::writeU32(0x7FFFFFFF);
    std::rewind(file);
    EXPECT_FALSE(loaded.load());
    std::fclose(file);
}

} // namespace
