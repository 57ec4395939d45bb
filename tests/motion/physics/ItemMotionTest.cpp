#include "tests/motion/physics/PhysicsWorldFixture.h"

#include "motion/collision/SweepFlags.h"
#include "motion/collision/TraceMovement.h"

namespace collisiontest {
namespace {

struct ContactEvent {
    Item* first;
    Item* second;
    int value;
    int kind;
    bool operator==(const ContactEvent&) const = default;
};
std::vector<ContactEvent> contactEvents;
Item* destroyOnContact = nullptr;

void logContactEvent(Item* first, Item* second, int value, int kind)
{
    contactEvents.push_back({first, second, value, kind});
    if (destroyOnContact && destroyOnContact == first) {
        ItemHandle(first).destroy();
        destroyOnContact = nullptr;
    }
}

class ItemMotionTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        contactEvents.clear();
        UsecodeEventSink::setContactHandler(logContactEvent);
    }
    void TearDown() override
    {
        UsecodeEventSink::setContactHandler(nullptr);
        PhysicsWorldTest::TearDown();
    }
    CollisionObject* objectOf(Item* item) { return static_cast<CollisionObject*>(store().getFastAreaEntry(item)->body); }
};

TEST_F(ItemMotionTest, MovesReportTouchesThatBeganEndedOrWereFlagged)
{
    ItemHandle a(box(Heavy, 500, 500, 1600));
    ItemHandle b(box(Heavy, 800, 500, 1600));
    ItemHandle c(box(Heavy, 500, 800, 1600));
    objectOf(a.get())->addContact(b.get(), 0, 7);
    objectOf(a.get())->addContact(c.get(), ContactRecord::FlagOverlapBox, 8);
    const WorldPoint there(510, 500, 1600);
    ASSERT_NE(store().moveItem(a.get(), there, nullptr), nullptr);
    // Sent newest first: the records are walked from the newest (c, one-way: only c is told).
    EXPECT_EQ(contactEvents, (std::vector<ContactEvent>{{a.get(), b.get(), 7, 1}, {b.get(), a.get(), 7, 1},
                                                        {c.get(), a.get(), 8, 1}}));
    EXPECT_TRUE(objectOf(a.get())->findContact(b.get())->flags & ContactRecord::FlagAnnounced);
    // Still touching: nothing more; no longer touching: the end, and the records go.
    contactEvents.clear();
    store().moveItem(a.get(), there, nullptr);
    EXPECT_TRUE(contactEvents.empty());
    // A full fit clears every touch and finds none: b and c stand apart from a.
    EXPECT_TRUE(objectOf(a.get())->testFit(false, true));
    store().moveItem(a.get(), there, nullptr);
    EXPECT_EQ(contactEvents, (std::vector<ContactEvent>{{a.get(), b.get(), 7, 0}, {b.get(), a.get(), 7, 0},
                                                        {c.get(), a.get(), 8, 0}}));
    EXPECT_EQ(objectOf(a.get())->contacts, nullptr);

    // While a saved game loads only flagged touches are told.
    contactEvents.clear();
    loadingSavedGame = true;
    objectOf(a.get())->addContact(b.get(), 0, 1);
    objectOf(a.get())->addContact(c.get(), ContactRecord::FlagSwept, 2);
    store().moveItem(a.get(), there, nullptr);
    EXPECT_EQ(contactEvents, (std::vector<ContactEvent>{{a.get(), c.get(), 2, 2}, {c.get(), a.get(), 2, 2}}));
    EXPECT_EQ(objectOf(a.get())->findContact(c.get()), nullptr);
    EXPECT_NE(objectOf(a.get())->findContact(b.get()), nullptr);
    loadingSavedGame = false;

    // A handler that destroys the moved item, told of a new touch, makes the move answer null.
    objectOf(a.get())->addContact(c.get(), 0, 3);
    destroyOnContact = a.get();
    contactEvents.clear();
    EXPECT_EQ(store().moveItem(a.get(), there, nullptr), nullptr);
    EXPECT_EQ(a.get(), nullptr);
}

TEST_F(ItemMotionTest, TheSolidBitAndVelocitiesReachTheBody)
{
    Item* a = box(Heavy, 500, 500, 1800);
    CollisionObject* object = objectOf(a);
    a->maskFlags(~Item::flagSolid);
    EXPECT_TRUE(object->flags & CollisionObject::FlagNonSolid);
    a->setFlagWord(a->flags() | Item::flagSolid);
    EXPECT_FALSE(object->flags & CollisionObject::FlagNonSolid);

    a->launch(Vector3(100, 0, 0));
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_EQ(physics->body(0)->velocity, Vector3(100, 0, 0));
    // The spin is random, at most 0.05 x 256 x speed / weight per axis.
    const float limit = 0.05f * 256.0f * 100.0f / static_cast<float>(a->getTotalWeight());
    const Vector3 momentum = physics->body(0)->angularMomentum;
    EXPECT_LE(std::fabs(momentum.x), limit);
    EXPECT_LE(std::fabs(momentum.z), limit);
    a->releaseMotion();
    physics->step(0.01f);
    EXPECT_EQ(physics->bodyCount(), 0u);
}

TEST_F(ItemMotionTest, UseContactReactionsAndPropertiesInAnotherMap)
{
    static std::vector<std::pair<Item*, Item*>> uses;
    uses.clear();
    ItemServices::get().dispatchEvent = [](Item* item, int event, Item* other, int) {
        if (event == 3)
            uses.emplace_back(item, other);
        return 5;
    };
    Item* lever = box(Crate, 500, 500, 1600);
    EXPECT_EQ(lever->use(nullptr), 5);
    EXPECT_EQ(uses, (std::vector<std::pair<Item*, Item*>>{{lever, nullptr}}));
    // The avatar walks to a usable item when something takes the walk.
    ItemServices::get().approachAndUse = [](Item*, Item*) { return 9; };
    Item* avatar = store().createItem(0, 0, 600, 600, 1600, 0);
    Type::get(Crate)->usecodeEvents = 1u << 3;
    EXPECT_EQ(lever->use(avatar), 9);
    ItemServices::get().approachAndUse = nullptr;
    EXPECT_EQ(lever->use(avatar), 5);
    ItemServices::get().dispatchEvent = nullptr;

    // During play: a shown solid item, or one whose type handles contacts, reacts.
    EXPECT_TRUE(lever->reactsToContact());
    lever->setFlags(lever->flags() & ~Item::flagSolid);
    EXPECT_FALSE(lever->reactsToContact());
    Type::get(Crate)->usecodeEvents = 1u << 4;
    EXPECT_TRUE(lever->reactsToContact());
    Type::get(Crate)->usecodeEvents = 0;

    // Properties of another map's store are reached only outside play.
    GameMapTable table;
    EXPECT_EQ(lever->getPropertyInMap(17, FirstMap), 0);
    mode = 0;
    lever->setPropertyInMap(17, 4, FirstMap);
    EXPECT_EQ(lever->getPropertyInMap(17, FirstMap), 0); // the table does not hold that map
    mode = 1;
}

TEST_F(ItemMotionTest, TheShownElementItsControllerAndTheNullEvent)
{
    Item* crate = box(Crate, 500, 500, 1600);
    FastAreaEntry* entry = store().getFastAreaEntry(crate);
    EXPECT_EQ(crate->getElement(), entry->element);
    EXPECT_EQ(crate->getElementPosition(), Vector3(500, 500, 1600));
    // The bounds centre: the element's world position raised by half the model's height.
    EXPECT_EQ(crate->getBoundsCentre(), Vector3(500, 500, 1600 + entry->element->cylinderHeight * 0.5f));
    EXPECT_EQ(crate->getAnimController(), nullptr);
    int controller = 0;
    entry->controller = &controller;
    EXPECT_EQ(crate->getFastAreaExtra(), &controller);
    entry->controller = nullptr;
    // The fixture's map is not in a map table: no element through it.
    EXPECT_EQ(crate->getElementInMap(FirstMap), nullptr);
    EXPECT_EQ(crate->findElementInMap(FirstMap), nullptr);

    // An item not shown has no element and makes none.
    Item* loose = store().createItem(Crate, 7, 900, 900, 1600, 0);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getElement(), nullptr);
    EXPECT_EQ(loose->getFastAreaExtra(), nullptr);
    EXPECT_EQ(loose->getElementPosition(), Vector3());
    EXPECT_EQ(loose->getBoundsCentre(), Vector3());

    static std::vector<std::pair<Item*, Item*>> nullEvents;
    nullEvents.clear();
    EXPECT_EQ(crate->dispatchNullEvent(loose), 0);
    ItemServices::get().dispatchEvent = [](Item* item, int event, Item* other, int) {
        if (event == 0)
            nullEvents.emplace_back(item, other);
        return 6;
    };
    EXPECT_EQ(crate->dispatchNullEvent(loose), 6);
    ItemServices::get().dispatchEvent = nullptr;
    EXPECT_EQ(nullEvents, (std::vector<std::pair<Item*, Item*>>{{crate, loose}}));
}

TEST_F(ItemMotionTest, SweepsAndSlidesStopAtWhatIsInTheWay)
{
    // Boxes 20 units wide, 10 above the ground: a wall east of the mover.
    ItemHandle mover(box(Heavy, 500, 500, 1610));
    ItemHandle wall(box(Rock, 600, 500, 1610));
    Vector3 target(560, 500, 1610);
    Quaternion pose;
    float fraction = 1.0f;
    EXPECT_TRUE(mover.sweepTo(target, pose, fraction, false, 0.01f, false));
    target = Vector3(700, 500, 1610);
    EXPECT_FALSE(mover.sweepTo(target, pose, fraction, false, 0.01f, false));
    EXPECT_EQ(target, Vector3(500, 500, 1610));

    // A slide in one frame reaches a free target; one into the wall stops short of it.
    EXPECT_TRUE(mover.slideTo(WorldPoint(540, 500, 1610), -1.0f));
    EXPECT_EQ(mover.get()->getWorldPosition(), WorldPoint(540, 500, 1610));
    WorldPoint stop;
    EXPECT_FALSE(mover.slideToWithOrientation(WorldPoint(700, 520, 1630), Quaternion(), -1.0f, &stop));
    EXPECT_LE(mover.get()->getWorldX(), 580);
    EXPECT_LT(stop.x, 590) << stop.x;

    // Without a moving support below nothing is ridden and the reference is cleared.
    mover.setProperty(79, 1234);
    EXPECT_FALSE(mover.attachToSupportBelow());
    EXPECT_EQ(mover.getProperty(79), 0);
    EXPECT_NEAR(mover.get()->headingTo(*wall.get()), 0.0f, 1e-6f);
    // A non-solid item may be placed anywhere.
    mover.get()->setFlags(mover.get()->flags() & ~Item::flagSolid);
    EXPECT_TRUE(mover.get()->canBePlacedAt(WorldPoint(600, 500, 1610), nullptr));
}

} // namespace
} // namespace collisiontest

namespace collisiontest {
namespace {

// A character that has not moved since its model was built: its collision cylinder stands where the
// item stands, so that a sweep and a fit test meet it there.
TEST_F(ItemMotionTest, ACharacterThatHasNotMovedIsMetWhereItStands)
{
    struct Running {
        bool was = CollisionWorld::gameRunning;
        Running() { CollisionWorld::gameRunning = true; }
        ~Running() { CollisionWorld::gameRunning = was; }
    } running;
    Item* made = store().createItem(Heavy, 7, 500, 500, 1600, Item::flagSolid);
    Item* item = made ? store().placeItem(500, 500, 1600, nullptr) : nullptr;
    FastAreaEntry* entry = item ? store().getFastAreaEntry(item) : nullptr;
    ASSERT_NE(entry, nullptr);
    // The model as the loader leaves it: a cylinder, bound to no item yet.
    auto* element = new Element;
    element->collisionShape = 2;
    element->cylinderRadius = 20.0f;
    element->cylinderHeight = 60.0f;
    element->radius = 40.0f;
    delete entry->element;
    entry->element = element;
    ASSERT_EQ(entry->getElement(store(), item), element);
    EXPECT_EQ(element->previousPosition, Vector3(500, 500, 1600));
    auto* object = static_cast<CollisionObject*>(element->collisionBody);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->flags & CollisionObject::FlagCylinder);
    Vector3 low;
    Vector3 high;
    object->keyBounds(low, high);
    EXPECT_TRUE(low.x < 500 && high.x > 500 && low.y < 500 && high.y > 500)
        << low.x << ".." << high.x << ", " << low.y << ".." << high.y;

    ItemHandle mover(box(Crate, 400, 500, 1610));
    Vector3 target(600, 500, 1610);
    Quaternion pose;
    float fraction = 1.0f;
    EXPECT_FALSE(mover.sweepTo(target, pose, fraction, false, 0.01f, false));
    EXPECT_LT(target.x, 480.0f);
    EXPECT_FALSE(mover.get()->fitsAt(WorldPoint(500, 500, 1610)));
}

TEST_F(ItemMotionTest, FitTestsAndPlacementsWorkAgainstTheBodies)
{
    ItemHandle mover(box(Heavy, 500, 500, 1610));
    ItemHandle wall(box(Rock, 600, 500, 1610));
    EXPECT_FALSE(objectOf(mover.get())->flags & CollisionObject::FlagActive);
    EXPECT_TRUE(mover.get()->fitsAt(WorldPoint(560, 500, 1610)));
    EXPECT_TRUE(objectOf(mover.get())->flags & CollisionObject::FlagActive);
    EXPECT_FALSE(mover.get()->fitsAt(WorldPoint(595, 500, 1610)));
    EXPECT_EQ(mover.get()->getElementPosition(), Vector3(500, 500, 1610));
    // Beyond the loaded cells nothing fits.
    EXPECT_FALSE(mover.get()->fitsAt(WorldPoint(3000, 500, 1610)));

    // A refused placement leaves the item where it was, and what the test touched hears of it.
    contactEvents.clear();
    EXPECT_FALSE(mover.moveTo(WorldPoint(595, 500, 1610), true));
    EXPECT_EQ(mover.get()->getWorldPosition(), WorldPoint(500, 500, 1610));
    EXPECT_NE(std::find(contactEvents.begin(), contactEvents.end(), ContactEvent{wall.get(), mover.get(), 0, 1}),
              contactEvents.end());
    EXPECT_TRUE(mover.moveTo(WorldPoint(560, 500, 1610), true));
    EXPECT_EQ(mover.get()->getWorldPosition(), WorldPoint(560, 500, 1610));

    // Without the test it goes anywhere; a body never positioned is made ready first.
    ItemHandle crate(box(Crate, 800, 800, 1610));
    EXPECT_FALSE(objectOf(crate.get())->flags & CollisionObject::FlagActive);
    EXPECT_TRUE(crate.moveTo(WorldPoint(600, 520, 1610), false));
    EXPECT_EQ(crate.get()->getWorldPosition(), WorldPoint(600, 520, 1610));
    EXPECT_TRUE(objectOf(crate.get())->flags & CollisionObject::FlagActive);
}

// An item come to rest just above another (as a drop's fit search leaves it) records that support
// as touched and announces it once; nothing is touched when the gap below is wider.
TEST_F(ItemMotionTest, AnItemAtRestTouchesItsSupportOnce)
{
    ItemHandle plate(box(Rock, 500, 500, 1600, true, 4.0f));
    ItemHandle piece(box(Heavy, 500, 500, 1606));
    ItemHandle high(box(Heavy, 560, 500, 1620));
    ItemHandle floorPlate(box(Rock, 560, 500, 1600, true, 4.0f));
    ASSERT_TRUE(piece.moveTo(WorldPoint(500, 500, 1606), true));
    ASSERT_TRUE(high.moveTo(WorldPoint(560, 500, 1620), true));
    contactEvents.clear();

    EXPECT_TRUE(piece.touchSupportBelow());
    EXPECT_EQ(contactEvents, (std::vector<ContactEvent>{{piece.get(), plate.get(), 0, 1},
                                                        {plate.get(), piece.get(), 0, 1}}));
    contactEvents.clear();
    EXPECT_TRUE(piece.touchSupportBelow());
    EXPECT_TRUE(contactEvents.empty());

    EXPECT_FALSE(high.touchSupportBelow());
    EXPECT_TRUE(contactEvents.empty());
    EXPECT_EQ(objectOf(high.get())->contacts, nullptr);
}

TEST_F(ItemMotionTest, AnItemSweepFindsTheFurthestFittingPose)
{
    ItemHandle mover(box(Heavy, 570, 500, 1610));
    ItemHandle wall(box(Rock, 600, 500, 1610));
    Vector3 reached(-1, -1, -1);
    // Blocked on a way longer than its radius: back at the start.
    EXPECT_FALSE(mover.get()->sweepTo(Vector3(700, 500, 1610), reached));
    EXPECT_EQ(reached, Vector3(570, 500, 1610));
    EXPECT_TRUE(mover.get()->sweepTo(Vector3(530, 500, 1610), reached));

    // A near target that does not fit: halving the way stops short of the wall, turned part way.
    const Quaternion turned = Quaternion::fromAxisLetter('z', 0.2f);
    Quaternion pose;
    EXPECT_FALSE(mover.get()->sweepToPose(Vector3(585, 500, 1610), turned, reached, &pose));
    EXPECT_GT(reached.x, 570.0f);
    EXPECT_LT(reached.x, 580.0f);
    EXPECT_NEAR(pose.length(), 1.0f, 1e-5f);
    EXPECT_GT(pose.getRotationZ(), 0.0f);
    EXPECT_LT(pose.getRotationZ(), 0.2f);
    EXPECT_EQ(mover.get()->getElementPosition(), Vector3(570, 500, 1610));
}

TEST_F(ItemMotionTest, MotionRecordsAreSharedAndBodiesRebuilt)
{
    ItemHandle a(box(Crate, 500, 500, 1610));
    ItemHandle b(box(Crate, 700, 500, 1610));
    EXPECT_FALSE(a.get()->hasMotionRecordItem());
    EXPECT_FALSE(a.copyRegionFrom(b));
    // b floats at the top of a pool's body: its water level is the pool's.
    ItemHandle pool(box(Crate, 900, 500, 1610));
    const std::int32_t poolTop = objectOf(pool.get())->zMax;
    ASSERT_TRUE(physics->floatAtSurface(b.get(), pool.get()));
    ASSERT_EQ(objectOf(b.get())->body->waterLevel, poolTop);
    EXPECT_TRUE(a.copyRegionFrom(b));
    ASSERT_NE(objectOf(a.get())->body, nullptr);
    EXPECT_EQ(objectOf(a.get())->body->waterLevel, poolTop);
    EXPECT_EQ(objectOf(a.get())->body->velocity, Vector3());
    EXPECT_TRUE(a.get()->hasMotionRecordItem());

    CollisionObject* kept = objectOf(a.get());
    a.rebuildPhysicsBody(true);
    EXPECT_EQ(objectOf(a.get()), kept);
    // Made again: the old body's announced touch is told as it goes.
    kept->addContact(b.get(), 0, 4);
    ASSERT_NE(store().moveItem(a.get(), a.get()->getWorldPosition(), nullptr), nullptr);
    ASSERT_TRUE(kept->findContact(b.get())->flags & ContactRecord::FlagAnnounced);
    contactLog.clear();
    CollisionWorld::setContactEventHandler(logContact);
    a.rebuildPhysicsBody(false);
    CollisionWorld::setContactEventHandler(nullptr);
    CollisionObject* rebuilt = objectOf(a.get());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(store().getFastAreaEntry(a.get())->body, rebuilt);
    EXPECT_EQ(rebuilt->contacts, nullptr);
    EXPECT_EQ(contactLog.size(), 2u);
}

// A map of two store cells along x, the fast area over their border: an item moved across it gets
// a record in the other cell and keeps its body, which then answers for the new record. A sweep that
// skips characters passes through a character's body that way too.
class CellChangeTest : public ItemMotionTest {
protected:
    void SetUp() override
    {
        TerrainDataWriter terrain = testsupport::TerrainWriter::fromHeights(64, 64, [](int, int) { return 1600; });
        setUpWorld(terrain, 4096.0f, 1024.0f);
        contactEvents.clear();
        UsecodeEventSink::setContactHandler(logContactEvent);
    }
};

TEST_F(CellChangeTest, ABodyMovedIntoAnotherCellAnswersForItsNewRecord)
{
    struct Case {
        std::uint16_t type;
        const char* what;
    };
    for (const Case& c : {Case{Heavy, "an item"}, Case{40, "a character"}}) {
        SCOPED_TRACE(c.what);
        ItemHandle moved(box(c.type, 4000, 1024, 1600, true, 100.0f));
        ASSERT_NE(moved.get(), nullptr);
        CollisionObject* body = objectOf(moved.get());
        Item* before = moved.get();
        ASSERT_NE(store().moveItem(before, WorldPoint(4200, 1024, 1600), nullptr), nullptr);
        Item* after = moved.get();
        ASSERT_NE(after, before) << "the move kept the record: no cell change";
        ASSERT_EQ(objectOf(after), body);
        EXPECT_EQ(body->item, after);
        const Vector3 from(4150, 1024, 1650);
        const Vector3 to(4250, 1024, 1650);
        const Vector3 stop = traceMovement(physics->collisionWorld(), from, to, 8.0f, SweepFlags::SkipCreatures);
        if (c.type < Type::npcTypeCount)
            EXPECT_EQ(stop, to) << "the character's body stopped a sweep that skips characters";
        else
            EXPECT_NE(stop, to) << "the item's body let the sweep through";
        moved.destroy();
    }
}

} // namespace
} // namespace collisiontest
