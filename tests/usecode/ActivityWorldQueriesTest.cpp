// The activities' world queries over a real map store, fast area and collision world: item, tag
// and NPC searches with their filters, free lines, folded distances, reach animations and the
// loiter-sound throttle.

#include "tests/motion/supports/SupportWorld.h"

#include "core/Random.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/ItemApproach.h"
#include "npc/LoiterSounds.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/ReachAnimations.h"
#include "scene/Element.h"
#include "usecode/ItemMotion.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/WorldSoundSink.h"

#include <string>
#include <vector>

namespace {

// Runs the searches that activities make on real items placed around one point, so that cells,
// bounds and collision bodies all take part. A test places items at known offsets, builds a query
// at this centre with query(), and names the item that must win once the flags have removed the
// nearer ones. Random picks are seeded and checked for membership of the accepted set, not for a
// particular item. NPC records, hooks and the sound sink are global; they are cleared in TearDown
// or at the end of the test that set them.
constexpr std::int32_t cx = 1024, cy = 1024;
constexpr int thing = 600;

class ActivityWorldQueriesTest : public SupportWorld {
protected:
    void SetUp() override
    {
        SupportWorld::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it must be asked
        // for here before the world is used.
        ASSERT_FALSE(HasFatalFailure());
        resetNpcTable();
        // The searches ask this hook whether a cell is loaded; one test swaps in its own answer,
        // and TearDown clears it.
        activityFastAreaCell = isFastAreaCell;
    }
    void TearDown() override
    {
        activityFastAreaCell = nullptr;
        // The NPCs let go of their items before the base class takes the world down.
        npcs.resetLiveItems();
        resetNpcTable();
        SupportWorld::TearDown();
    }

    // Places a box 16 units square around x and y, standing on z.
    Item* at(int type, std::int32_t x, std::int32_t y, std::int32_t z = 0, std::int32_t height = 40)
    {
        return box(static_cast<std::uint16_t>(type), x, y, z, Vector3(-8, -8, 0),
                   Vector3(8, 8, static_cast<float>(height)));
    }
    // z keeps the struct's default; tests that search or look from a certain height set it
    // themselves.
    ActivityQuery query(std::int32_t band, std::int32_t flags, Item* excluded = nullptr) const
    {
        ActivityQuery q;
        q.x = cx;
        q.y = cy;
        q.heightBand = band;
        q.queryFlags = flags;
        q.excludedItem = excluded;
        return q;
    }

    NPCDataManager npcs;
};

TEST_F(ActivityWorldQueriesTest, ItemSearchAppliesItsFilters)
{
    // The distances are chosen so that each filter uncovers another winner: dormant 10, loose
    // about 21, high 30, near 40, solid 80. far is beyond the range of 512 and must not win at
    // all.
    Item* near = at(thing, cx + 40, cy);       // nearest, but taken
    Item* solid = at(thing, cx + 80, cy);
    Item* high = at(thing, cx + 30, cy, 100);  // 100 above the search point
    Item* loose = at(thing, cx + 20, cy + 5);  // nearest of all, not solid
    Item* dormant = at(thing, cx + 10, cy);
    Item* far = at(thing, cx + 600, cy);       // outside the square
    for (Item* item : {near, solid, high, loose, dormant, far})
        ASSERT_NE(item, nullptr);
    near->setFlags(near->flags() | ActivityQuery::takenFlag);
    loose->setFlags(loose->flags() & ~Item::flagSolid);
    dormant->setFlags(dormant->flags() | Item::flagDormant);

    // Each row takes away the nearer items until one is left to win. For the band of 100: flag 1
    // drops dormant, loose is excluded and 16 drops near, so high at 30 wins with a height
    // difference of exactly 100. With 99 it falls out and solid at 80 wins.
    const struct {
        const char* name;
        std::int32_t band, flags;
        Item* excluded;
        Item* expected;
    } cases[] = {
        {"dormant in a loaded cell survives", 0, 0, nullptr, dormant},
        {"flag 1 drops the dormant", 0, 1, nullptr, loose},
        {"taken rejected by 16", 0, 1 | 16, loose, solid},
        {"not solid rejected by 32", 0, 1 | 32, nullptr, near},
        {"64 keeps NPC types only", 0, 1 | 64, nullptr, nullptr},
        {"exactly the band away is accepted", 100, 1 | 16, loose, high},
        {"one unit more is not", 99, 1 | 16, loose, solid},
        {"the excluded item is passed over", 0, 1 | 32, near, solid},
        {"random with nothing accepted", 0, 1 | 4 | 64, nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findNearestItem(thing, 512, query(c.band, c.flags, c.excluded)), c.expected) << c.name;

    // A dormant candidate outside the loaded cells does not survive.
    activityFastAreaCell = [](int, int) { return false; };
    // Flag 1 is not set here: the cell alone decides that dormant is dropped, and loose is next.
    EXPECT_EQ(findNearestItem(thing, 512, query(0, 0)), loose);

    // Random picks stay among the accepted ones.
    seedRandom(7);
    for (int i = 0; i < 20; ++i) {
        // Flag 1 drops dormant and 32 drops loose, while the band of 100 lets high in. near may be
        // picked although it is taken, since 16 is not set.
        Item* picked = findNearestItem(thing, 512, query(100, 1 | 4 | 32));
        EXPECT_TRUE(picked == near || picked == solid || picked == high);
    }
}

TEST_F(ActivityWorldQueriesTest, TypesMatchByBaseTypeAndTheItemFormSearchesFromItsBounds)
{
    // The type table is asked for the base type, so an item of type 561 now answers to a search
    // for 546.
    Type::get(561)->baseType = 546;
    Item* bed = at(561, cx + 50, cy);
    Item* seeker = character(thing, cx, cy, 0, 8, 80);  // bounds centre half its height up
    Item* lowBed = at(546, cx + 20, cy, -20);
    ASSERT_TRUE(bed && seeker && lowBed);
    // The search starts at the centre of the seeker's bounds, z 40. The bed at z 0 is exactly 40
    // away and accepted; the low bed at z -20 is nearer in the plane but 60 away in height, so it
    // wins only with the wider band.
    EXPECT_EQ(findNearestItem(seeker, 546, 512, 40, 0, nullptr), bed);
    EXPECT_EQ(findNearestItem(seeker, 546, 512, 60, 0, nullptr), lowBed);
    // A derived type is found by its base type only.
    EXPECT_EQ(findNearestItem(seeker, 561, 512, 60, 0, nullptr), nullptr);
}

TEST_F(ActivityWorldQueriesTest, TaggedSearchesAndTheTypeList)
{
    // c is nearest at 10 but has another tag; of the two tagged 9, b at 30 comes before a at 60.
    Item* a = at(thing, cx + 60, cy);
    Item* b = at(thing + 1, cx + 30, cy);
    Item* c = at(thing + 2, cx + 10, cy);
    ASSERT_TRUE(a && b && c);
    a->setTag(9);
    b->setTag(9);
    c->setTag(8);
    EXPECT_EQ(findNearestTaggedItem(9, 512, query(0, 0)), b);
    EXPECT_EQ(findNearestTaggedItem(9, 512, query(0, 4)), b);  // no random pick by tag
    EXPECT_EQ(findNearestTaggedItemOfType(thing, 9, 512, query(0, 0)), a);
    // The type fits c but the tag does not: both must match.
    EXPECT_EQ(findNearestTaggedItemOfType(thing + 2, 9, 512, query(0, 0)), nullptr);

    Item* self = at(thing + 3, cx, cy);
    ASSERT_NE(self, nullptr);
    const int none[] = {thing + 7, 0};
    EXPECT_EQ(pickRandomNearItem(none, 512, self, 100, 0, nullptr), nullptr);
    seedRandom(3);
    // The 0 ends the list, so thing + 1 behind it is not read and b can never be picked, although
    // it is in range.
    const int two[] = {thing, thing + 2, 0, thing + 1};
    for (int i = 0; i < 10; ++i) {
        Item* picked = pickRandomNearItem(two, 512, self, 100, 0, nullptr);
        EXPECT_TRUE(picked == a || picked == c);
    }
    // Only the first 64 entries of a list without its 0 are read.
    std::vector<int> long_(80, thing + 7);
    // Index 64 is the 65th entry and stays unread; index 63 below is the last one that counts.
    long_[64] = thing;
    EXPECT_EQ(pickRandomNearItem(long_.data(), 512, self, 100, 0, nullptr), nullptr);
    long_[63] = thing;
    EXPECT_EQ(pickRandomNearItem(long_.data(), 512, self, 100, 0, nullptr), a);
}

TEST_F(ActivityWorldQueriesTest, CrowdsBeyondTheCandidateArraysAreSearchedWithoutOverflow)
{
    // 25 x 25 items of one type with one tag, in a square the searches take whole.
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 25; ++j) {
            // Two steps: createItem makes the item, and only placeItem answers a pointer to it. A
            // failure in either leaves null for the assertion.
            Item* item = store().createItem(thing, 7, cx - 240 + 20 * i, cy - 240 + 20 * j, 0, Item::flagSolid)
                             ? store().placeItem(cx - 240 + 20 * i, cy - 240 + 20 * j, 0, nullptr)
                             : nullptr;
            ASSERT_NE(item, nullptr);
            item->setTag(5);
        }
    // Just that something is found: with 625 candidates the test does not fix which one.
    EXPECT_NE(findNearestItem(thing, 512, query(0, 0)), nullptr);
    EXPECT_NE(findNearestItem(thing, 512, query(0, 4)), nullptr);
    EXPECT_NE(findNearestTaggedItem(5, 512, query(0, 0)), nullptr);
    EXPECT_NE(findNearestTaggedItemOfType(thing, 5, 512, query(0, 0)), nullptr);
}

TEST_F(ActivityWorldQueriesTest, LinesAreClearOnlyPastExcusedItemsAndTypes)
{
    // The wall fills x 90 to 110 from the centre, 200 to either side and 200 high. The line to cx
    // + 200 at height 50 must cross it, while the one to beside runs along x = cx and passes clear
    // of it.
    Item* wall = box(thing, cx + 100, cy, 0, Vector3(-10, -200, 0), Vector3(10, 200, 200));
    ASSERT_NE(wall, nullptr);
    const Vector3 from(cx, cy, 50), to(cx + 200, cy, 50), beside(cx, cy + 300, 50);
    // Item lists end with a null pointer and type lists with 0.
    const Item* wallList[] = {wall, nullptr};
    const int wallType[] = {thing, 0};
    const int otherType[] = {thing + 1, 0};
    EXPECT_TRUE(isLineClear(from, beside, nullptr, nullptr));
    EXPECT_FALSE(isLineClear(from, to, nullptr, nullptr));
    EXPECT_TRUE(isLineClear(from, to, wallList, nullptr));
    EXPECT_TRUE(isLineClear(from, to, nullptr, wallType));
    EXPECT_FALSE(isLineClear(from, to, nullptr, otherType));
    EXPECT_FALSE(isLineClearBetween({cx, cy, 50}, {cx + 200, cy, 50}, nullptr, otherType));

    // A body without an item (segment queries meet only phantom ones) blocks whatever the lists
    // excuse.
    std::vector<CollisionObject*> wallBodies;
    // Gathers the wall's bodies first, because once their item is cleared they can no longer be
    // found by it.
    for (CollisionObject* o : physics->collisionWorld().objects())
        if (o->item == wall)
            wallBodies.push_back(o);
    ASSERT_FALSE(wallBodies.empty());
    for (CollisionObject* o : wallBodies) {
        o->item = nullptr;
        o->flags |= CollisionObject::FlagPhantom;
    }
    // The result is kept and checked only after the bodies are restored, since the searches below
    // need the wall whole.
    const bool clear = isLineClear(from, to, wallList, wallType);
    for (CollisionObject* o : wallBodies) {
        o->item = wall;
        o->flags &= ~CollisionObject::FlagPhantom;
    }
    EXPECT_FALSE(clear);

    // Searches with flag 8 look past their own candidate only.
    Item* behind = at(thing + 1, cx + 200, cy);
    Item* open = at(thing + 1, cx, cy + 300);
    ASSERT_TRUE(behind && open);
    // From height 20 the wall hides behind, so open wins at 300 although behind is only 200 away.
    // Without flag 8 the nearer one wins.
    ActivityQuery seeing = query(100, 8);
    seeing.z = 20;
    EXPECT_EQ(findNearestItem(thing + 1, 512, seeing), open);
    EXPECT_EQ(findNearestItem(thing + 1, 512, query(100, 0)), behind);
}

TEST_F(ActivityWorldQueriesTest, NpcSearchKeepsToSelfsMapRangeAndSight)
{
    // From self the distances are 6 at 50, 5 at 100, 9 at about 212 and 4 at 300, so each NPC
    // ruled out hands the search on to the next.
    struct Npc {
        int n;
        std::int32_t x, y, map;
    } placed[] = {
        {3, cx, cy, FirstMap},         // self
        {4, cx + 300, cy, FirstMap},
        {5, cx - 100, cy, SecondMap},  // on another map
        {6, cx, cy - 50, FirstMap},    // the excluded NPC
        {9, cx + 150, cy + 150, FirstMap},
    };
    for (const Npc& p : placed) {
        // The NPC number doubles as the item's type, which ties the body to its record in
        // npcTable.
        Item* body = at(p.n, p.x, p.y, 0, 80);
        ASSERT_NE(body, nullptr);
        npcs.setLiveItem(p.n, body);
        npcTable[p.n].mapNumber = p.map;
        npcTable[p.n].hitPoints = 10;
    }
    ActivityQuery from = query(0, 0);
    // Half the height of the bodies, so sight lines run well below the top of the wall placed
    // later.
    from.z = 40;
    // 5 would be nearest once 6 is excluded, but its record names another map, so 9 is the answer.
    // An excluded number of -1, as below, rules out nobody.
    EXPECT_EQ(findNearestNpc(0, 3, from, 6), getNpcItem(9));
    EXPECT_EQ(findNearestNpc(0, 3, from, -1), getNpcItem(6));
    EXPECT_EQ(findNearestNpc(0, 700, from, -1), nullptr);

    // A wall between self and 9 leaves 4 in sight.
    ASSERT_NE(box(thing, cx + 75, cy + 75, 0, Vector3(-30, -30, 0), Vector3(30, 30, 200)), nullptr);
    // The wall stands on the diagonal towards 9, covering 45 to 105 on both axes; the line to 4
    // runs along y = cy and misses it.
    EXPECT_EQ(findNearestNpc(8, 3, from, 6), getNpcItem(4));
    seedRandom(11);
    for (int i = 0; i < 10; ++i) {
        // Without flag 8 the wall does not count, so 9 is back among the choices.
        Item* picked = findNearestNpc(4, 3, from, 6);
        EXPECT_TRUE(picked == getNpcItem(4) || picked == getNpcItem(9));
    }
}

TEST_F(ActivityWorldQueriesTest, DistancesAndReachAnimations)
{
    EXPECT_FLOAT_EQ(distanceBetween(Vector3(100, 100, 0), Vector3(130, 140, 0)), 50.0f);

    Item* npc = at(12, cx, cy, 10, 100);  // model 100 high, feet at 10
    ASSERT_NE(npc, nullptr);
    // The band comes from the height above the feet as a share of the model's height: with feet at
    // 10, a value of 10 is z 20, and (20 - 10) / 100 = 0.1. Points below the feet share the lowest
    // band.
    const struct {
        float above;
        int touch, get, put;
    } cases[] = {
        {-5.0f, 508, 533, 558}, {9.0f, 508, 533, 558},  {10.0f, 523, 549, 573}, // exactly 0.1 h: band 1
        {25.0f, 517, 542, 567}, {50.0f, 529, 555, 579}, {70.0f, 520, 545, 570},
        {90.0f, 511, 536, 561}, {95.0f, 514, 539, 564},
    };
    for (const auto& c : cases) {
        const Vector3 point(cx + 20, cy, 10 + c.above);
        EXPECT_EQ(touchAnimation(npc, point), c.touch) << c.above;
        EXPECT_EQ(getAnimation(npc, point), c.get) << c.above;
        EXPECT_EQ(putAnimation(npc, point), c.put) << c.above;
    }
}

TEST_F(ActivityWorldQueriesTest, ApproachPointsAndItemAnimations)
{
    Item* chair = box(thing, cx, cy, 0, Vector3(-10, -10, 0), Vector3(30, 10, 60));
    ASSERT_NE(chair, nullptr);
    // The centre of the bounds, not the item's position: x runs from -10 to 30, so the middle is
    // cx + 10, and z from 0 to 60 gives 30.
    const Vector3 centre = getApproachPoint(chair);
    EXPECT_FLOAT_EQ(centre.x, cx + 10.0f);
    EXPECT_FLOAT_EQ(centre.z, 30.0f);

    // An attach point of the kind wins.
    activityAttachPoint = [](Item*, int kind, Vector3& point) {
        // Writes the kind asked for into z, so the 133 checked below is the attach point kind that
        // getApproachPoint requests.
        point = Vector3(1, 2, static_cast<float>(kind));
        return true;
    };
    EXPECT_EQ(getApproachPoint(chair).z, 133.0f);
    // An answer of false means no such attach point, and the search for a place goes on without
    // it.
    activityAttachPoint = [](Item*, int, Vector3&) { return false; };

    // A hidden item stands at its world position.
    chair->setFlags(chair->flags() & ~Item::flagShown);
    const Vector3 position = getApproachPoint(chair);
    EXPECT_FLOAT_EQ(position.x, static_cast<float>(cx));
    EXPECT_FLOAT_EQ(position.z, 0.0f);
    // TearDown above does not clear this hook, so the test has to.
    activityAttachPoint = nullptr;

    // Without an animation controller nothing plays.
    EXPECT_FALSE(playItemAnimation(chair, 264, 200, 1.0f, 271));
    EXPECT_FALSE(playItemAnimation(nullptr, 264, 200, 1.0f, -1));
}

// The sounds asked of the sound system and whether one is playing.
std::vector<std::string> played;
// At namespace scope, as the hooks below capture nothing.
bool soundPlaying = false;

TEST_F(ActivityWorldQueriesTest, LoiterSoundsAreThrottled)
{
    WorldSoundSink::Hooks hooks;
    hooks.playItemSound = [](Item*, const char* category, const char* templateName, bool) {
        played.push_back(std::string(category) + " / " + templateName);
        return true;
    };
    hooks.itemSoundPlaying = [](Item*, bool) { return soundPlaying; };
    WorldSoundSink::install(hooks);
    played.clear();
    soundPlaying = false;
    // Puts the shared counter back to its starting value, 15, which the check below relies on.
    resetLoiterSounds();

    Item* man = at(20, cx, cy);
    Item* woman = at(21, cx + 50, cy);
    Item* thingItem = at(thing, cx - 50, cy);
    ASSERT_TRUE(man && woman && thingItem);
    for (int n : {20, 21}) {
        npcTable[n].hitPoints = 10;
        npcTable[n].stateFlags = NPCStateFlag::LoiterSounds;
    }
    npcTable[21].gender = 1;

    // Bodies that take no part leave the counter alone.
    npcTable[20].stateFlags = 0;
    // The man has lost his state flag and the other item is no NPC; neither may use up a step of
    // the throttle.
    playLoiterSound(man);
    playLoiterSound(thingItem);
    EXPECT_EQ(loiterSoundCounter(), 15);
    npcTable[20].stateFlags = NPCStateFlag::LoiterSounds;

    seedRandom(1);
    int plays = 0;
    for (int i = 0; i < 300; ++i) {
        // One counter serves both bodies. A silent call lowers it by one; a played sound sets it
        // to one more, but at least 15: from 9 to 15, from 15 to 16. It may not fall below 1, so
        // with nothing else sounding a call at 1 has to play.
        const int before = loiterSoundCounter();
        const std::size_t heard = played.size();
        playLoiterSound(i % 2 ? woman : man);
        if (played.size() > heard) {
            ++plays;
            EXPECT_EQ(loiterSoundCounter(), std::max(before + 1, 15));
            const std::string& sound = played.back();
            EXPECT_NE(sound.find(i % 2 ? "Loiter Sounds - Female" : "Loiter Sounds - Male"), std::string::npos);
            // rfind with position 0 tests the start of the string, which is the category; the
            // template name behind the slash is matched by the check before.
            EXPECT_TRUE(sound.rfind("Reserved 2", 0) == 0 || sound.rfind("Reserved 3", 0) == 0
                        || sound.rfind("Reserved 0", 0) == 0)
                << sound;
        } else {
            EXPECT_EQ(loiterSoundCounter(), before - 1);
            EXPECT_GE(loiterSoundCounter(), 1);
        }
    }
    EXPECT_GT(plays, 5);

    // A body already sounding plays nothing even when the throttle lets it.
    soundPlaying = true;
    // Forty calls are enough to run the counter down to 1, where it stays for as long as the body
    // is sounding.
    for (int i = 0; i < 40; ++i)
        playLoiterSound(man);
    const std::size_t heard = played.size();
    EXPECT_EQ(loiterSoundCounter(), 1);
    playLoiterSound(man);
    EXPECT_EQ(played.size(), heard);
    EXPECT_EQ(loiterSoundCounter(), 1);

    // The hooks and the counter outlast the test, so both are put back for whatever runs next.
    WorldSoundSink::uninstall();
    resetLoiterSounds();
}

} // namespace
