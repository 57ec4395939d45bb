// A character's floor probe on the sample world's start terrain with items around it: the probe
// that leaves the model alone answers as the one that moves the model there and back, and leaves
// the pairs, their candidates and cursors, as that one does.

#include "motion/collision/CollisionPair.h"
#include "tests/support/NullMovementBody.h"
#include "tests/motion/physics/PhysicsWorldFixture.h"
#include "tests/support/TestPaths.h"

namespace collisiontest {
namespace {

// Compared bit for bit (Vector3's own comparison rounds to hundredths).
struct Answer {
    float floor;
    float slope;
    float normal[3];
    std::uint32_t flags;
    bool operator==(const Answer&) const = default;
};

bool same(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// One pair of the character as seen from it: the partner by its type and key box (alike in two
// worlds built alike), then the contact.
struct PairState {
    std::int32_t partner[7];
    bool characterIsA;
    std::uint32_t flags;
    std::int32_t cursors[4];
    std::vector<std::pair<int, bool>> candidates;
    bool operator==(const PairState&) const = default;
};

struct Outcome {
    Answer answer;
    std::vector<PairState> pairs;
    std::uint32_t objectFlags;
    std::int32_t keys[4];
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Answer& a, std::ostream* os)
{
    *os << "floor " << a.floor << " slope " << a.slope << " normal (" << a.normal[0] << ", " << a.normal[1] << ", "
        << a.normal[2] << ") flags " << a.flags;
}

void PrintTo(const PairState& s, std::ostream* os)
{
    *os << "{partner type " << s.partner[0] << " x " << s.partner[1] << " y " << s.partner[2] << ", flags " << s.flags
        << ", cursors " << s.cursors[0] << " " << s.cursors[1] << " " << s.cursors[2] << " " << s.cursors[3] << ", "
        << s.candidates.size() << " candidates}";
}

std::vector<PairState> pairsOf(const CollisionObject& object)
{
    std::vector<PairState> states;
    for (const CollisionPair* p = object.pairs; p; p = p->nextOf(&object)) {
        const CollisionObject& o = *p->partnerOf(&object);
        PairState s{{o.root->item ? o.root->item->type() : -1, o.ends[0].key, o.ends[1].key, o.ends[2].key,
                     o.ends[3].key, o.zMin, o.zMax},
                    p->contact.a == &object,
                    p->contact.flags,
                    {p->contact.cursors[0], p->contact.cursors[1], p->contact.cursors[2], p->contact.cursors[3]},
                    {}};
        for (const CandidateTriangle& c : p->contact.candidates)
            s.candidates.emplace_back(c.triangle, c.sticky);
        states.push_back(std::move(s));
    }
    return states;
}

class FloorProbeTest : public PhysicsWorldTest {
protected:
    // Near the avatar's start, on the corner of four terrain cells (1024 units each).
    static constexpr float X = 6144.0f;
    static constexpr float Y = 10240.0f;
    static constexpr std::uint16_t Character = 400;

    // Each run builds its own world.
    void SetUp() override {}
    void TearDown() override {}

    // A solid character item standing at (x, y): a cylinder 12 wide and 100 tall.
    CollisionObject* character(float x, float y)
    {
        const Vector3 at = ground(x, y);
        Item* item = box(Character, static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y),
                         static_cast<std::int32_t>(at.z), false);
        FastAreaEntry* entry = item ? store().getFastAreaEntry(item) : nullptr;
        if (!entry)
            return nullptr;
        Element* element = entry->element;
        element->collisionShape = 2;
        element->radius = element->cylinderRadius = 12.0f;
        element->cylinderHeight = 100.0f;
        PhysicsBodySink::attachItemBody(item, element);
        entry->body = element->collisionBody;
        return static_cast<CollisionObject*>(entry->body);
    }

    Vector3 ground(float x, float y)
    {
        return Vector3(x, y, static_cast<float>(maps[FirstMap]->getHeight(static_cast<int>(x), static_cast<int>(y))));
    }

    // Probes the table below with one of the two probes, in a world of its own.
    std::vector<Outcome> probeAll(bool moving)
    {
        std::vector<Outcome> outcomes;
        setUpSampleStartMap(SAMPLE_WORLD_SOURCE, X, Y);
        if (!HasFatalFailure())
            probeTable(moving, outcomes);
        PhysicsWorldTest::TearDown();
        return outcomes;
    }

    void probeTable(bool moving, std::vector<Outcome>& outcomes)
    {
        // A rock on the cells' corner, a crate to climb, another character beside the path.
        const auto place = [&](float x, float y) {
            const Vector3 at = ground(x, y);
            box(Rock, static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y), static_cast<std::int32_t>(at.z));
            return at.z + 20.0f;
        };
        const float rockTop = place(X, Y);
        const float crateTop = place(X + 80, Y + 40);
        CollisionObject* other = character(X - 70, Y + 20);
        CollisionObject* object = character(X - 30, Y - 30);
        ASSERT_TRUE(object && other);
        NullCollisionBody body(object);
        NullCollisionBody(other).setCollisionPosition(ground(X - 70, Y + 20), true, true);
        Element& model = *object->model;

        constexpr float any = -1.0f;
        struct Case {
            const char* name;
            Vector3 point;
            bool standThere; // the character moves to the point after the probe
            float floor;     // the floor expected, or any
            std::uint32_t flags;
        };
        const Case cases[] = {
            {"where it stands, entering the lists", ground(X - 30, Y - 30), true, any, 0},
            {"a step on the terrain", ground(X - 26, Y - 28), true, any, 0},
            {"across the cells' edge on x", ground(X + 4, Y - 28), false, any, 0},
            {"against the rock", ground(X - 18, Y - 5), false, rockTop, 0},
            {"on the rock", Vector3(X, Y, rockTop), false, rockTop, 0},
            {"across both edges", ground(X + 15, Y + 15), true, rockTop, 0},
            {"back over the corner", ground(X - 15, Y - 15), false, rockTop, 0},
            {"beside the crate", ground(X + 62, Y + 40), true, crateTop, 0},
            {"on the crate", Vector3(X + 80, Y + 40, crateTop + 1), false, crateTop, 0},
            {"into the other character", ground(X - 60, Y + 20), false, any, MovementBody::FloorIsNpc},
            {"a long step away", ground(X + 300, Y - 260), false, any, 0},
            {"above the ground", ground(X + 40, Y + 10) + Vector3(0, 0, 150), false, any, 0},
            {"below the ground", ground(X + 40, Y + 10) - Vector3(0, 0, 30), false, any, 0},
        };
        for (const Case& c : cases) {
            // A model whose transforms are out of date: only the moving probe brings them up.
            const Vector3 shown = model.getPosition();
            model.setPosition(shown);
            Answer a{};
            Vector3 normal;
            a.floor = moving ? body.findFloorByMoving(c.point, a.slope, normal, a.flags)
                             : body.findFloor(c.point, a.slope, normal, a.flags);
            a.normal[0] = normal.x;
            a.normal[1] = normal.y;
            a.normal[2] = normal.z;
            if (c.floor != any) {
                EXPECT_EQ(a.floor, c.floor) << c.name;
            }
            EXPECT_EQ(a.flags, c.flags) << c.name;
            EXPECT_TRUE(same(model.getPosition(), shown)) << c.name;
            if (&c != &cases[0]) {
                EXPECT_EQ(model.nodesUpdated, moving) << c.name;
            }
            Outcome outcome{a, pairsOf(*object), object->flags, {}};
            for (int i = 0; i < 4; ++i)
                outcome.keys[i] = object->ends[i].key;
            outcomes.push_back(std::move(outcome));
            if (c.standThere)
                body.setCollisionPosition(c.point, true, true);
        }
    }
};

TEST_F(FloorProbeTest, LeavingTheModelAloneAnswersAndLeavesThePairsAsMovingIt)
{
    const std::vector<Outcome> moved = probeAll(true);
    const std::vector<Outcome> kept = probeAll(false);
    ASSERT_EQ(kept.size(), moved.size());
    ASSERT_FALSE(moved.empty());
    bool pairsChanged = false;
    for (std::size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(kept[i].answer, moved[i].answer) << "case " << i;
        EXPECT_EQ(kept[i].pairs, moved[i].pairs) << "case " << i;
        EXPECT_EQ(kept[i].objectFlags, moved[i].objectFlags) << "case " << i;
        EXPECT_TRUE(std::equal(std::begin(kept[i].keys), std::end(kept[i].keys), std::begin(moved[i].keys)))
            << "case " << i;
        pairsChanged = pairsChanged || (i > 0 && moved[i].pairs != moved[i - 1].pairs);
    }
    EXPECT_TRUE(pairsChanged) << "no probe touched the pairs";
}

// A creature whose body is a mesh of several parts (no cylinder) on flat land, probed for the
// floor of path cells around it without being moved there.
class MeshBodyFloorProbeTest : public PhysicsWorldTest {
protected:
    static constexpr std::uint16_t Creature = 400;
    static constexpr float Land = 1600.0f;

    // Flat land; the creature stands in the cell away from the map's edges.
    void SetUp() override
    {
        setUpWorld(testsupport::TerrainWriter::fromHeights(16, 16, [](int, int) { return 1600; }), 1536.0f, 1536.0f);
    }

    // A body of six mesh nodes (trunk, shoulders, tail, head, ear) standing at (x, y) on the
    // land, its floor column 20 units wide.
    CollisionObject* creature(float x, float y)
    {
        const auto ix = static_cast<std::int32_t>(x);
        const auto iy = static_cast<std::int32_t>(y);
        Item* item = box(Creature, ix, iy, static_cast<std::int32_t>(Land), false);
        FastAreaEntry* entry = item ? store().getFastAreaEntry(item) : nullptr;
        if (!entry)
            return nullptr;
        // The root's mesh reaches the ground, so that the body pairs with the flat land.
        const std::pair<Vector3, Vector3> shapes[] = {
            {{-15, -40, 0}, {15, 40, 35}},   {{-15, -40, 35}, {-5, -30, 45}}, {{5, -40, 35}, {15, -30, 45}},
            {{-4, 40, 20}, {4, 70, 30}},     {{-8, -60, 30}, {8, -40, 50}},   {{-3, -55, 50}, {3, -50, 58}},
        };
        auto* element = new Element;
        std::int32_t name = 1;
        for (const auto& [lo, hi] : shapes) {
            meshes.push_back(makeBoxMesh(lo, hi));
            auto node = std::make_unique<ElementInstance>();
            auto drawn = std::make_unique<Mesh>();
            drawn->initFromBuffer(meshes.back().get());
            node->setMesh(std::move(drawn));
            node->nameId = name++;
            node->parentNameId = 1;
            if (element->addNode(node.get()))
                node.release();
        }
        element->minimum = Vector3(-15, -60, 0);
        element->maximum = Vector3(15, 70, 58);
        element->centre = (element->minimum + element->maximum) * 0.5f;
        element->radius = (element->maximum - element->minimum).length() * 0.5f;
        element->cylinderRadius = 20.0f;
        element->cylinderHeight = 50.0f;
        delete entry->element;
        entry->element = element;
        element->item = item;
        store().positionElement(item, *entry);
        element->previousPosition = element->getPosition();
        PhysicsBodySink::attachItemBody(item, element);
        entry->body = element->collisionBody;
        return static_cast<CollisionObject*>(entry->body);
    }
};

TEST_F(MeshBodyFloorProbeTest, FindsTheLandUnderPointsAwayFromTheBodyAndLeavesItsPartsInPlace)
{
    ASSERT_EQ(area->activateCells(1100, 1100, 1900, 1900, false), 1);
    CollisionObject* object = creature(1500.0f, 1600.0f);
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->isMesh());
    ASSERT_TRUE(object->nextPart) << "the body has no parts";
    const Vector3 stands = object->model->previousPosition;
    ASSERT_EQ(stands.z, Land);
    const auto keysOf = [&] {
        std::vector<std::int32_t> keys;
        for (const CollisionObject* o = object; o; o = o->nextPart)
            keys.insert(keys.end(), {o->ends[0].key, o->ends[1].key, o->ends[2].key, o->ends[3].key, o->zMin, o->zMax});
        return keys;
    };
    const std::vector<std::int32_t> keys = keysOf();
    // Path cells farther than its model reaches (the first probe, placing the body for the first
    // time, moves its keys there and back), a step away, and where it stands.
    const Vector3 offsets[] = {{-200, 150, 0}, {0, 0, 0}, {30, 0, 0}, {0, -120, 0}, {250, -250, 0}, {0, 0, 0}};
    for (const Vector3& offset : offsets) {
        const Vector3 point = stands + offset;
        float slope = -1.0f;
        Vector3 normal;
        std::uint32_t flags = 1;
        EXPECT_EQ(object->findFloorAt(point, slope, normal, flags), Land)
            << "at (" << point.x << ", " << point.y << ")";
        EXPECT_EQ(slope, 0.0f);
        EXPECT_EQ(flags, 0u);
        EXPECT_TRUE(object->model->previousPosition == stands);
        EXPECT_EQ(keysOf(), keys) << "at (" << point.x << ", " << point.y << ")";
    }
}

} // namespace
} // namespace collisiontest
