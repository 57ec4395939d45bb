// Where the capital's people stand in the sample world decides what they say: Dara and Angus in the
// tavern (area 8), Dermot in the cemetery (6) until his evening round, Bailey in his shop (16),
// Giovanni in his smithy (0), the captives in Scornhold (25) but out of its trap chamber (51);
// everyone stands on dry ground.

#include "tests/support/TestPaths.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

bool inside(const SampleWorld::Area& area, int x, int y)
{
    return std::any_of(area.boxes.begin(), area.boxes.end(), [&](const SampleWorld::AreaBox& box) {
        return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1;
    });
}

TEST(CapitalPlaces, PeopleStandInTheAreasTheirTalksTest)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const auto map = std::find_if(world.maps.begin(), world.maps.end(), [](const SampleWorld::Map& m) { return m.number == 14; });
    ASSERT_NE(map, world.maps.end());
    constexpr int tile = 128;
    const std::vector<int> watched = {0, 6, 8, 16, 25, 51};
    struct Place {
        int npc;
        std::set<int> areas;   // of the watched ones
    };
    const Place places[] = {
        {101, {8}}, {116, {8}}, {166, {6}}, {284, {16}}, {40, {0}}, {24, {}}, {289, {25}}, {264, {25}},
        {286, {}},  {49, {}},  {82, {}},   {100, {}},  {118, {}}, {182, {}}, {119, {}},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.npc);
        const auto npc = std::find_if(world.npcs.begin(), world.npcs.end(), [&](const auto& n) { return n.number == place.npc; });
        ASSERT_NE(npc, world.npcs.end());
        EXPECT_EQ(npc->map, 14);
        EXPECT_GT(map->heightAt(npc->x / double(tile), npc->y / double(tile)), map->waterHeight);
        std::set<int> in;
        for (const SampleWorld::Area& area : world.areas)
            if (area.map == 14 && std::count(watched.begin(), watched.end(), area.number) && inside(area, npc->x, npc->y))
                in.insert(area.number);
        EXPECT_EQ(in, place.areas);
    }
}

} // namespace
