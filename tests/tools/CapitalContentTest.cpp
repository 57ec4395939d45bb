// The capital's court in the sample world: the ruler stands in the castle on dry ground, the square
// of the speech (area 4) and the mayor's house (area 2) lie in the capital with the mayor at home in
// it, the readable items the ruler hands over show their book texts, and the mayor's trigger 1 plays
// the raid as his talk's entries 101 to 103.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

namespace {

constexpr int Ruler = 1;
constexpr int Aidon = 27;
constexpr int Talk = 48;

bool inTheCapital(int x, int y)
{
    return x >= 12500 && x <= 14200 && y >= 5000 && y <= 9000;
}

TEST(CapitalContent, TheRulersCourtTheSquareAndTheMayorsHouse)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const auto map = std::find_if(world.maps.begin(), world.maps.end(), [](const auto& m) { return m.number == 14; });
    ASSERT_NE(map, world.maps.end());

    const auto ruler = std::find_if(world.npcs.begin(), world.npcs.end(), [](const auto& n) { return n.number == Ruler; });
    ASSERT_NE(ruler, world.npcs.end());
    EXPECT_EQ(ruler->map, 14);
    EXPECT_TRUE(inTheCapital(ruler->x, ruler->y));
    EXPECT_GT(ruler->z, map->waterHeight);

    const auto aidon = std::find_if(world.npcs.begin(), world.npcs.end(), [](const auto& n) { return n.number == Aidon; });
    ASSERT_NE(aidon, world.npcs.end());
    EXPECT_EQ(aidon->map, 14);
    EXPECT_GT(aidon->z, map->waterHeight);
    std::set<int> areas;
    bool mayorAtHome = false;
    for (const SampleWorld::Area& area : world.areas) {
        if (area.number != 2 && area.number != 4)
            continue;
        areas.insert(area.number);
        EXPECT_EQ(area.map, 14);
        for (const SampleWorld::AreaBox& box : area.boxes) {
            EXPECT_TRUE(inTheCapital(box.x0, box.y0) && inTheCapital(box.x1, box.y1)) << area.number;
            mayorAtHome |= area.number == 2 && aidon->x >= box.x0 && aidon->x <= box.x1 && aidon->y >= box.y0 &&
                           aidon->y <= box.y1;
        }
    }
    EXPECT_EQ(areas, (std::set<int>{2, 4}));
    EXPECT_TRUE(mayorAtHome) << "the mayor stands in his house";

    // The mayor's trigger 1: the marker, then his talk from each of the raid's entries.
    const auto raid = std::find_if(world.triggerScripts.begin(), world.triggerScripts.end(),
                                   [&](const auto& s) { return s.id == aidon->triggers[1]; });
    ASSERT_NE(raid, world.triggerScripts.end());
    std::vector<int> entries;
    for (const std::array<int, 4>& command : raid->commands)
        if (command[0] == Talk && command[2] == Aidon)
            entries.push_back(command[3]);
    EXPECT_EQ(entries, (std::vector<int>{101, 102, 103}));
}

// The Lexicon reads as a book, the ruler's note as a scroll; both fit a pack, and their book texts
// (156 and 452) are in the books archive's list. The glyph and the charity purse are carried too.
TEST(CapitalContent, TheReadableItemsAndTheirBookTexts)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    SampleTexts texts;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    const struct {
        int type;
        int base;
    } carried[] = {{5465, 826}, {2171, 2171}, {4888, 4888}, {5211, 5211}};
    for (const auto& c : carried) {
        const SampleWorld::ItemType* type = world.findType(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(type->baseType < 0 ? c.type : type->baseType, c.base) << c.type;
        EXPECT_NE(type->gumpShape, 7041) << c.type << " has a pack picture";
        EXPECT_GT(type->volume, 0) << c.type;
    }
    std::set<int> books;
    for (const SampleTexts::BookText& book : texts.books)
        books.insert(book.number);
    EXPECT_TRUE(books.count(156) && books.count(452));
}

} // namespace
