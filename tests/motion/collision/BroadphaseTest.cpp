#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "tests/motion/collision/CollisionScene.h"

namespace collisiontest {
namespace {

using Pairs = std::set<std::pair<const CollisionObject*, const CollisionObject*>>;

std::pair<const CollisionObject*, const CollisionObject*> ordered(const CollisionObject* a, const CollisionObject* b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

Pairs keptPairs(const CollisionWorld& world)
{
    Pairs kept;
    for (CollisionObject* o : world.objects())
        for (CollisionPair* p = o->pairs; p; p = p->nextOf(o))
            kept.insert(ordered(p->a, p->b));
    return kept;
}

Pairs bruteForcePairs(const CollisionWorld& world)
{
    Pairs expected;
    const auto all = world.objects();
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            if (all[i]->keysOverlap(*all[j]) && all[i]->shouldCollide(*all[j]))
                expected.insert(ordered(all[i], all[j]));
    return expected;
}

// Forty 30 x 30 boxes at random places.
std::vector<CollisionObject*> scatterBoxes(CollisionScene& scene, std::mt19937& random,
                                           std::uniform_real_distribution<float>& where)
{
    std::vector<CollisionObject*> objects;
    for (int i = 0; i < 40; ++i) {
        MeshBuffer* box = scene.box(Vector3(0, 0, 0), Vector3(30, 30, 10));
        objects.push_back(scene.add(scene.model({box}, Vector3(where(random), where(random), 0.0f))));
    }
    return objects;
}

// Both lists hold every end once, in key order, linked both ways.
void expectSorted(const CollisionWorld& world, std::size_t objects)
{
    for (int axis = 0; axis < 2; ++axis) {
        std::size_t count = 0;
        for (CollisionEndpoint* e = world.first(axis); e; e = e->next, ++count) {
            if (e->next) {
                ASSERT_EQ(e->next->prev, e);
                ASSERT_LE(e->key, e->next->key) << "axis " << axis;
            }
            ASSERT_EQ(e->axis(), axis);
        }
        ASSERT_EQ(count, 2 * objects);
    }
}

TEST(Broadphase, BoxesThatOnlyTouchAfterTheMarginsDoNotPair)
{
    // A box mesh 0..10 gets one unit of margin in its local box and one more in its keys: its x
    // maximum key stands for 12. A second box at x gets its x minimum key from x - 2.
    struct Case {
        float x;
        bool paired;
    } cases[] = {{14.0f, false}, {13.0f, true}, {13.9f, true}, {40.0f, false}, {-13.0f, true}, {-14.0f, false}};
    for (const Case& c : cases) {
        CollisionScene scene;
        MeshBuffer* cube = scene.box(Vector3(0, 0, 0), Vector3(10, 10, 10));
        CollisionObject* a = scene.add(scene.model({cube}, Vector3(0, 0, 0)));
        CollisionObject* b = scene.add(scene.model({cube}, Vector3(c.x, 0, 0)));
        EXPECT_EQ(a->findPair(b) != nullptr, c.paired) << "x " << c.x;
        EXPECT_EQ(keptPairs(scene.world), bruteForcePairs(scene.world)) << "x " << c.x;
    }
}

TEST(Broadphase, IncrementalSortKeepsExactlyTheOverlappingPairsWhileObjectsMove)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> where(0.0f, 600.0f);
    std::uniform_real_distribution<float> size(2.0f, 80.0f);
    std::uniform_real_distribution<float> step(-60.0f, 60.0f);
    CollisionScene scene;
    std::vector<CollisionObject*> objects;
    for (int i = 0; i < 60; ++i) {
        MeshBuffer* box = scene.box(Vector3(0, 0, 0), Vector3(size(random), size(random), 10.0f));
        objects.push_back(scene.add(scene.model({box}, Vector3(where(random), where(random), 0.0f))));
        ASSERT_EQ(keptPairs(scene.world), bruteForcePairs(scene.world)) << "after adding " << i;
    }
    expectSorted(scene.world, objects.size());
    std::uniform_int_distribution<std::size_t> pick(0, objects.size() - 1);
    std::size_t begun = 0;
    std::size_t ended = 0;
    for (int move = 0; move < 3000; ++move) {
        CollisionObject* o = objects[pick(random)];
        const Vector3 p = o->model->getPosition();
        // Mostly small steps, now and then a jump across the field.
        const Vector3 to = move % 17 == 0 ? Vector3(where(random), where(random), 0.0f)
                                          : Vector3(p.x + step(random), p.y + step(random), 0.0f);
        const Pairs before = keptPairs(scene.world);
        o->model->setPosition(to.x, to.y, to.z);
        o->updatePosition();
        const Pairs after = keptPairs(scene.world);
        ASSERT_EQ(after, bruteForcePairs(scene.world)) << "after move " << move;
        for (const auto& pair : after)
            begun += before.count(pair) ? 0 : 1;
        for (const auto& pair : before)
            ended += after.count(pair) ? 0 : 1;
    }
    expectSorted(scene.world, objects.size());
    // The run exercised both directions many times.
    EXPECT_GT(begun, 100u);
    EXPECT_GT(ended, 100u);
}

// The end's sorted place reached one exchange at a time, as a resort must leave the list and pairs.
void resortByExchanges(CollisionEndpoint& end)
{
    if (end.isMinimum()) {
        while (end.prev && end.key < end.prev->key)
            end.prev->exchangeWithNext();
        while (end.next && (end.key >= end.next->key || end.next->owner == end.owner))
            end.exchangeWithNext();
    } else {
        while (end.next && end.next->key < end.key)
            end.exchangeWithNext();
        while (end.prev && end.prev->key >= end.key && end.prev->owner != end.owner)
            end.prev->exchangeWithNext();
    }
}

// Each list as (object, end) indices in order, then each object's pairs as partner indices with
// their contact flags, in list order.
std::vector<int> layout(const CollisionWorld& world, const std::vector<CollisionObject*>& objects)
{
    const auto index = [&](const CollisionObject* o) {
        return static_cast<int>(std::find(objects.begin(), objects.end(), o) - objects.begin());
    };
    std::vector<int> out;
    for (int axis = 0; axis < 2; ++axis) {
        for (const CollisionEndpoint* e = world.first(axis); e; e = e->next)
            out.push_back(index(e->owner) * 4 + static_cast<int>(e - e->owner->ends));
        out.push_back(-1);
    }
    for (const CollisionObject* o : objects) {
        for (const CollisionPair* p = o->pairs; p; p = p->nextOf(o)) {
            out.push_back(index(p->partnerOf(o)));
            out.push_back(static_cast<int>(p->contact.flags));
        }
        out.push_back(-1);
    }
    return out;
}

// Boxes on a ten-unit grid over 0 to 300, from seed: they share many keys, so ends pass runs of
// equal keys both ways.
void addGridBoxes(CollisionScene& scene, std::vector<CollisionObject*>& objects, unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> cell(0, 30);
    std::uniform_int_distribution<int> span(1, 6);
    for (int i = 0; i < count; ++i) {
        MeshBuffer* box = scene.box(Vector3(0, 0, 0), Vector3(10.0f * span(random), 10.0f * span(random), 10));
        objects.push_back(scene.add(scene.model({box}, Vector3(10.0f * cell(random), 10.0f * cell(random), 0.0f))));
    }
}

// Two scenes built alike by build(scene, objects): the code under test runs in one, the exchanges
// one at a time in the other.
struct TwinScenes {
    template <class Build>
    explicit TwinScenes(const Build& build)
    {
        build(walked, walkedObjects);
        build(stepped, steppedObjects);
    }
    CollisionScene walked;
    CollisionScene stepped;
    std::vector<CollisionObject*> walkedObjects;
    std::vector<CollisionObject*> steppedObjects;
};

// The object's keys at to, its ends re-sorted one exchange at a time and finished pairs dropped.
void placeByExchanges(CollisionObject& o, const Vector3& to)
{
    o.model->updateTransforms();
    o.position = to;
    o.computeBounds(to);
    for (CollisionEndpoint& end : o.ends)
        resortByExchanges(end);
    o.refreshPairs();
}

TEST(Broadphase, ResortingEndsInOneWalkLeavesListsAndPairsAsExchangesOneAtATime)
{
    // Boxes on a ten-unit grid share many keys, so ends pass runs of equal keys both ways.
    const auto build = [](CollisionScene& scene, std::vector<CollisionObject*>& objects) {
        addGridBoxes(scene, objects, 77, 40);
    };
    TwinScenes twins(build);
    CollisionScene& walked = twins.walked;
    CollisionScene& stepped = twins.stepped;
    std::vector<CollisionObject*>& walkedObjects = twins.walkedObjects;
    std::vector<CollisionObject*>& steppedObjects = twins.steppedObjects;
    ASSERT_EQ(layout(walked.world, walkedObjects), layout(stepped.world, steppedObjects));

    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> pick(0, walkedObjects.size() - 1);
    std::uniform_int_distribution<int> step(-8, 8);
    for (int move = 0; move < 1500; ++move) {
        const std::size_t i = pick(random);
        const Vector3 p = walkedObjects[i]->model->getPosition();
        // Now and then the object stays where it is and only re-sorts.
        const Vector3 to = move % 11 == 0 ? p : Vector3(p.x + 10.0f * step(random), p.y + 10.0f * step(random), 0.0f);
        for (CollisionObject* o : {walkedObjects[i], steppedObjects[i]})
            o->model->setPosition(to.x, to.y, to.z);
        walkedObjects[i]->updatePosition();

        placeByExchanges(*steppedObjects[i], to);
        ASSERT_EQ(layout(walked.world, walkedObjects), layout(stepped.world, steppedObjects)) << "move " << move;
    }
    expectSorted(walked.world, walkedObjects.size());
}

// Entering the lists as the ends walking one exchange at a time to the list starts with the keys
// -3 and -2 and then out to the keys of their box at, dropping finished pairs after each walk.
void enterByExchanges(CollisionObject& o, const Vector3& at)
{
    o.ends[CollisionObject::XMin].key = o.ends[CollisionObject::YMin].key = -3;
    o.ends[CollisionObject::XMax].key = o.ends[CollisionObject::YMax].key = -2;
    for (CollisionEndpoint& end : o.ends)
        resortByExchanges(end);
    o.refreshPairs();
    placeByExchanges(o, at);
}

TEST(Broadphase, EnteringTheListsLeavesListsAndPairsAsExchangesOneAtATime)
{
    enum class Start { Fresh, Filed };
    struct Case {
        const char* name;
        Start start;
        // Where it is filed, and where its box is when it enters.
        Vector3 filedAt;
        Vector3 at;
        bool excludedPair;
        std::uint32_t partnerFlags;
        // The size of a box from (-40, -40), which reaches below the front keys; 0 for none.
        float boxAcrossTheOrigin;
    };
    const Case cases[] = {
        {"fresh beside the anchor", Start::Fresh, {}, {150, 150, 0}, false, 0, 0},
        {"filed at its keys with pairs", Start::Filed, {150, 150, 0}, {150, 150, 0}, false, 0, 0},
        {"filed with an excluded pair", Start::Filed, {150, 150, 0}, {150, 150, 0}, true, 0, 0},
        {"filed beside a partner never finished", Start::Filed, {150, 150, 0}, {150, 150, 0}, false,
         CollisionObject::FlagReportedOverlap, 0},
        {"fresh beside a box across the origin", Start::Fresh, {}, {150, 150, 0}, false, 0, 60},
        {"filed beyond a box across the origin", Start::Filed, {150, 150, 0}, {150, 150, 0}, false, 0, 60},
        {"filed beyond a box across the origin it then reaches", Start::Filed, {150, 150, 0}, {0, 0, 0}, false, 0,
         60},
        {"filed within a box across the origin", Start::Filed, {150, 150, 0}, {150, 150, 0}, false, 0, 300},
        {"filed first in both lists", Start::Filed, {-60, -60, 0}, {-60, -60, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto build = [&](CollisionScene& scene, std::vector<CollisionObject*>& objects) {
            addGridBoxes(scene, objects, 31, 30);
            MeshBuffer* square = scene.box(Vector3(0, 0, 0), Vector3(40, 40, 10));
            objects.push_back(scene.add(scene.model({square}, c.at + Vector3(10, 10, 0))));
            objects.back()->flags |= c.partnerFlags;
            if (c.boxAcrossTheOrigin > 0.0f) {
                const Vector3 size(c.boxAcrossTheOrigin, c.boxAcrossTheOrigin, 10);
                objects.push_back(scene.add(scene.model({scene.box(Vector3(0, 0, 0), size)}, Vector3(-40, -40, 0))));
            }
            for (CollisionObject* o : objects)
                o->flags = (o->flags & ~CollisionObject::FlagNotInLists) | CollisionObject::FlagInLists;
            CollisionObject* entering = scene.world.addObject(scene.model({square}, c.at));
            entering->flags |= CollisionObject::FlagActive;
            if (c.start == Start::Filed) {
                entering->computeBounds(c.filedAt);
                entering->insertEndpoints();
            }
            if (c.excludedPair && entering->pairs)
                entering->pairs->contact.flags |= PairContact::FlagExcluded;
            objects.push_back(entering);
        };
        TwinScenes twins(build);
        CollisionScene& walked = twins.walked;
        CollisionScene& stepped = twins.stepped;
        std::vector<CollisionObject*>& walkedObjects = twins.walkedObjects;
        std::vector<CollisionObject*>& steppedObjects = twins.steppedObjects;
        ASSERT_EQ(layout(walked.world, walkedObjects), layout(stepped.world, steppedObjects)) << c.name;
        if (c.start == Start::Filed) {
            ASSERT_NE(walkedObjects.back()->pairs, nullptr) << c.name;
        }

        CollisionObject& entered = *walkedObjects.back();
        entered.enterLists();
        enterByExchanges(*steppedObjects.back(), entered.position);
        EXPECT_EQ(layout(walked.world, walkedObjects), layout(stepped.world, steppedObjects)) << c.name;
        EXPECT_NE(entered.pairs, nullptr) << c.name;
        EXPECT_TRUE(entered.flags & CollisionObject::FlagInLists) << c.name;
    }
}

TEST(Broadphase, FullSortTracksOverlapsOfManyMovedObjects)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> where(0.0f, 400.0f);
    CollisionScene scene;
    const std::vector<CollisionObject*> objects = scatterBoxes(scene, random, where);
    for (int round = 0; round < 5; ++round) {
        // Keys change under the lists; one full sort puts them right.
        for (CollisionObject* o : objects)
            o->computeBounds(Vector3(where(random), where(random), 0.0f));
        scene.world.needsFullSort = 1;
        scene.world.sortIfNeeded();
        EXPECT_EQ(scene.world.needsFullSort, 0);
        for (CollisionObject* o : objects)
            o->refreshPairs();
        expectSorted(scene.world, objects.size());
        ASSERT_EQ(keptPairs(scene.world), bruteForcePairs(scene.world)) << "round " << round;
    }
}

TEST(Broadphase, PairRebuildRestoresExactlyTheOverlappingPairsOfFlaggedObjects)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> where(0.0f, 300.0f);
    CollisionScene scene;
    const std::vector<CollisionObject*> objects = scatterBoxes(scene, random, where);
    // Every other object loses its pairs; the rebuild gives back its pairs with objects before
    // and after it in the x list, and keeps the others' pairs.
    for (std::size_t i = 0; i < objects.size(); i += 2) {
        objects[i]->freePairs();
        objects[i]->flags |= CollisionObject::FlagRebuildPairs;
    }
    ASSERT_NE(keptPairs(scene.world), bruteForcePairs(scene.world));
    scene.world.rebuildPairs();
    EXPECT_NE(keptPairs(scene.world), bruteForcePairs(scene.world)) << "nothing pending: nothing done";
    scene.world.setRebuildPending();
    scene.world.rebuildPairs();
    EXPECT_EQ(scene.world.rebuildPending, 0);
    EXPECT_EQ(keptPairs(scene.world), bruteForcePairs(scene.world));
    for (CollisionObject* o : objects)
        EXPECT_FALSE(o->flags & CollisionObject::FlagRebuildPairs);

    // Keys moved under the lists: a rebuild of every object sorts and pairs them all afresh.
    for (CollisionObject* o : objects) {
        o->computeBounds(Vector3(where(random), where(random), 0.0f));
        o->flags |= CollisionObject::FlagRebuildPairs;
    }
    scene.world.setRebuildPending();
    scene.world.rebuildPairs();
    expectSorted(scene.world, objects.size());
    EXPECT_EQ(keptPairs(scene.world), bruteForcePairs(scene.world));
}

TEST(Broadphase, EnteringTheListsPairsWithAnEnclosingObjectButDirectInsertionDoesNot)
{
    CollisionScene scene;
    CollisionObject* large = scene.add(scene.model({scene.box(Vector3(0, 0, 0), Vector3(500, 500, 10))}, Vector3(50, 50, 0)));
    large->enterLists();
    MeshBuffer* small = scene.box(Vector3(0, 0, 0), Vector3(10, 10, 10));

    CollisionObject* inserted = scene.world.addObject(scene.model({small}, Vector3(200, 200, 0)));
    inserted->flags |= CollisionObject::FlagActive;
    inserted->computeBounds(Vector3(200, 200, 0));
    inserted->insertEndpoints();
    EXPECT_EQ(inserted->findPair(large), nullptr);

    CollisionObject* entered = scene.world.addObject(scene.model({small}, Vector3(300, 300, 0)));
    entered->flags |= CollisionObject::FlagActive;
    entered->enterLists();
    EXPECT_NE(entered->findPair(large), nullptr);
    EXPECT_TRUE(entered->flags & CollisionObject::FlagInLists);
    EXPECT_FALSE(entered->flags & CollisionObject::FlagNotInLists);
}

// A model of three overlapping parts inserted directly, all its parts' keys written first (a new
// item's model, a settled body, a rebound model), among boxes on every side: each part goes to its
// sorted place, so the objects that move afterwards keep exactly the overlapping pairs.
TEST(Broadphase, DirectInsertionOfAModelsPartsKeepsTheListsSorted)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> where(0.0f, 300.0f);
    for (int round = 0; round < 20; ++round) {
        CollisionScene scene;
        std::vector<CollisionObject*> objects = scatterBoxes(scene, random, where);
        Element* model = scene.model({scene.box(Vector3(0, 0, 0), Vector3(20, 20, 10)),
                                      scene.box(Vector3(15, 5, 0), Vector3(60, 25, 10)),
                                      scene.box(Vector3(-30, -10, 0), Vector3(5, 40, 10))},
                                     Vector3(0, 0, 0));
        CollisionObject* root = scene.world.addObject(model);
        std::vector<CollisionObject*> parts;
        for (CollisionObject* o = root; o; o = o->nextPart)
            parts.push_back(o);
        ASSERT_EQ(parts.size(), 3u);
        for (int step = 0; step < 4; ++step) {
            const Vector3 at(where(random), where(random), 0.0f);
            for (CollisionObject* o : parts) {
                o->flags |= CollisionObject::FlagActive;
                o->computeBounds(at);
            }
            root->resortEndpoints();
            expectSorted(scene.world, objects.size() + parts.size());
        }
        for (CollisionObject* o : objects) {
            o->model->setPosition(where(random), where(random), 0.0f);
            o->updatePosition();
        }
        expectSorted(scene.world, objects.size() + parts.size());
    }
}

TEST(Broadphase, PartsOfOneModelNeverPairAndAllLeaveTogether)
{
    CollisionScene scene;
    MeshBuffer* a = scene.box(Vector3(0, 0, 0), Vector3(20, 20, 10));
    MeshBuffer* b = scene.box(Vector3(5, 5, 0), Vector3(25, 25, 10));
    MeshBuffer* c = scene.box(Vector3(10, 10, 0), Vector3(30, 30, 10));
    CollisionObject* root = scene.add(scene.model({a, b, c}, Vector3(100, 100, 0)));
    ASSERT_NE(root->nextPart, nullptr);
    ASSERT_NE(root->nextPart->nextPart, nullptr);
    EXPECT_EQ(root->nextPart->root, root);
    EXPECT_EQ(root->nextPart->nextPart->root, root);
    EXPECT_TRUE(keptPairs(scene.world).empty());

    CollisionObject* other = scene.add(scene.model({a}, Vector3(110, 110, 0)));
    EXPECT_EQ(keptPairs(scene.world).size(), 3u);
    scene.world.removeObject(root, false);
    EXPECT_TRUE(keptPairs(scene.world).empty());
    EXPECT_EQ(other->pairs, nullptr);
    expectSorted(scene.world, 1);
    scene.world.removeAll();
    EXPECT_TRUE(scene.world.empty());
}

} // namespace
} // namespace collisiontest
