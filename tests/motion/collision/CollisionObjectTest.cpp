/*
 * Exercises single collision objects and small groups of them: which partners they accept, what
 * their contact records announce, how their keys follow or ignore the model, and which mesh they
 * end up testing. The tests set up a model or item, call the object's methods and read back
 * keyBounds, the pairs, the mesh or contactLog. Where bounds follow the model, a ten-unit box
 * gains one unit on each side, so a model at x 1000 reads 999 to 1011. Objects made in a loop stay
 * in the scene until they are removed or the fixture tears it down.
 */
#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "motion/collision/SweepFlags.h"
#include "scene/ElementInstance.h"
#include "tests/motion/collision/CollisionScene.h"
#include "tests/motion/collision/CollisionFixture.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

namespace collisiontest {
namespace {

using CollisionObjectTest = CollisionFixture;

// Each row changes one thing against a pair that collides. Plain with KindTwo passes, but an
// immovable type or a missing item in Plain's place fails; HeavyCharacter has the same immovable
// weight and still passes. Two KindFour items refuse each other, though either accepts Plain.
TEST_F(CollisionObjectTest, ShouldCollideFollowsActivityRootsAndTypeBits)
{
    struct Case {
        std::uint16_t a; // 0: no item
        std::uint16_t b;
        bool active;
        bool expected;
    } cases[] = {
        {Plain, Plain, true, true},       {Plain, Plain, false, false},       {Plain, KindTwo, true, true},
        {Immovable, KindTwo, true, false}, {KindTwo, Immovable, true, false}, {0, KindTwo, true, false},
        {HeavyCharacter, KindTwo, true, true}, {KindFour, KindFour, true, false}, {KindFour, Plain, true, true},
    };
    for (const Case& c : cases) {
        CollisionObject* a = object(c.a ? item(c.a) : nullptr);
        // The two stand 500 apart, so the answer comes from flags and items alone and not from an
        // overlap.
        CollisionObject* b = object(item(c.b), 500.0f);
        a->flags = c.active ? a->flags | CollisionObject::FlagActive : a->flags & ~CollisionObject::FlagActive;
        b->flags = c.active ? b->flags | CollisionObject::FlagActive : b->flags & ~CollisionObject::FlagActive;
        EXPECT_EQ(a->shouldCollide(*b), c.expected) << c.a << " with " << c.b << (c.active ? "" : ", inactive");
        // The rule must be symmetric, because the pair code may ask either end first.
        EXPECT_EQ(b->shouldCollide(*a), c.expected) << c.b << " with " << c.a;
    }
}

// A plain announced touch is told to both items, b's as (a, b, 7) and (b, a, 7), while one with an
// overlap box is told once, with the box first. The contact without FlagAnnounced stays silent,
// and so does the one whose item was destroyed before the removal.
TEST_F(CollisionObjectTest, RemovalAnnouncesEachTouchOnceMostRecentFirst)
{
    Item* a = item(Plain);
    Item* b = item(Plain, 200);
    Item* box = item(Plain, 300);
    Item* quiet = item(Plain, 400);
    Item* gone = item(Plain, 500);
    CollisionObject* o = object(a);
    o->addContact(b, ContactRecord::FlagAnnounced, 7);
    o->addContact(box, ContactRecord::FlagAnnounced | ContactRecord::FlagOverlapBox, 8);
    o->addContact(quiet, 0, 9);
    o->addContact(gone, ContactRecord::FlagAnnounced, 10);
    maps[FirstMap]->itemStore()->destroyItem(gone, true);
    scene.world.removeObject(o, true);
    const std::vector<std::tuple<Item*, Item*, int>> expected = {{a, b, 7}, {b, a, 7}, {box, a, 8}};
    EXPECT_EQ(contactLog, expected);
}

TEST_F(CollisionObjectTest, RemovalSendsNothingWhileLoadingOrOutsideTheGame)
{
    for (int mode = 0; mode < 2; ++mode) {
        // Mode 0 loads a save with the game running and mode 1 has the game stopped with no load,
        // so each switch has to silence the removal by itself.
        CollisionWorld::loadingSave = mode == 0;
        CollisionWorld::gameRunning = mode != 0 ? false : true;
        CollisionObject* o = object(item(Plain));
        o->addContact(item(Plain, 200), ContactRecord::FlagAnnounced, 1);
        scene.world.removeObject(o, true);
        EXPECT_TRUE(contactLog.empty()) << "mode " << mode;
    }
}

// There is one record per item: adding b again returns the same record, merges the new flags into
// the old and replaces the value 3 with 4. FlagTouching is set by addContact itself, and
// clearContactActive takes away only that flag.
TEST_F(CollisionObjectTest, ContactRecordsAreFoundUpdatedAndRemoved)
{
    Item* a = item(Plain);
    Item* b = item(Plain, 200);
    CollisionObject* o = object(a);
    ContactRecord* record = o->addContact(b, ContactRecord::FlagSwept, 3);
    EXPECT_EQ(record->flags, ContactRecord::FlagSwept | ContactRecord::FlagTouching);
    EXPECT_EQ(o->addContact(b, ContactRecord::FlagOverlapBox, 4), record);
    EXPECT_EQ(record->value, 4);
    o->clearContactActive(b);
    EXPECT_EQ(record->flags, ContactRecord::FlagSwept | ContactRecord::FlagOverlapBox);
    // A null item is filed under the object's own item, so this makes a second record, which must
    // survive the removal of b's.
    EXPECT_EQ(o->addContact(nullptr, 0, 0)->getItem(), a);
    o->removeContact(record);
    EXPECT_FALSE(o->hasContact(b));
    EXPECT_TRUE(o->hasContact(a));
}

TEST_F(CollisionObjectTest, SetBoundsAroundKeepsTheBoxThatHoldsTheCube)
{
    CollisionObject* o = object(nullptr, 1000.0f);
    Vector3 lo, hi;
    for (int call = 0; call < 3; ++call) {
        // The cube spans 1980 to 2020 on x and y and 30 to 70 on z. Repeating the call must not
        // grow the box again, since it already holds the cube.
        o->setBoundsAround(Vector3(2000, 2000, 50), 20.0f);
        o->keyBounds(lo, hi);
    }
    // The first call grows the old box (x 999..1011) to reach the cube; later calls keep it.
    EXPECT_EQ(lo.x, 999.0f);
    EXPECT_EQ(hi.x, 2020.0f);
    EXPECT_EQ(hi.y, 2020.0f);
    EXPECT_EQ(hi.z, 70.0f);
    EXPECT_TRUE(o->flags & CollisionObject::FlagFixedBounds);
    // Fixed bounds ignore moves until released.
    o->model->setPosition(5000, 0, 0);
    o->updatePosition();
    o->keyBounds(lo, hi);
    EXPECT_EQ(hi.x, 2020.0f);
    // Releasing takes the keys from where the model stands now, not from where it stood when the
    // bounds were fixed: 5000 less the margin gives 4999.
    o->releaseFixedBounds();
    o->keyBounds(lo, hi);
    EXPECT_EQ(lo.x, 4999.0f);
}

// The fixed box is the model's bounding sphere boxed in, its world centre plus and minus the
// radius of 60 on every axis, with no margin added. The move to 3000 shows only after the release,
// as 3000 - 1 = 2999.
TEST_F(CollisionObjectTest, BoundsFixedAroundALyingModelHoldUntilReleased)
{
    CollisionObject* o = object(nullptr, 1000.0f);
    o->model->centre = Vector3(0, 0, 0);
    o->model->radius = 60.0f;
    const Vector3 centre = o->model->getWorldCentre();
    o->fixBoundsAroundModel();
    Vector3 lo, hi;
    o->keyBounds(lo, hi);
    EXPECT_EQ(lo.x, centre.x - 60.0f);
    EXPECT_EQ(hi.x, centre.x + 60.0f);
    EXPECT_EQ(hi.z, centre.z + 60.0f);
    o->model->setPosition(3000, 0, 0);
    o->updatePosition();
    o->keyBounds(lo, hi);
    EXPECT_EQ(hi.x, centre.x + 60.0f);
    o->releaseFixedBounds();
    o->keyBounds(lo, hi);
    EXPECT_EQ(lo.x, 2999.0f);
    EXPECT_FALSE(o->flags & CollisionObject::FlagFixedBounds);
}

TEST_F(CollisionObjectTest, FixedBoundsFromTwoCornersHoldUntilReleased)
{
    CollisionObject* o = object(nullptr, 1000.0f);
    o->setFixedBounds(Vector3(-30, -40, -5), Vector3(30, 40, 50));
    Vector3 lo, hi;
    o->keyBounds(lo, hi);
    EXPECT_EQ(lo, Vector3(-30, -40, -5));
    EXPECT_EQ(hi, Vector3(30, 40, 50));
    o->updatePosition();
    o->keyBounds(lo, hi);
    EXPECT_EQ(hi.x, 30.0f);
    // One NaN coordinate rejects the whole call, so the corners fixed before stay in force.
    o->setFixedBounds(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0), Vector3(1, 1, 1));
    o->keyBounds(lo, hi);
    EXPECT_EQ(lo.x, -30.0f);
}

// Without a body the velocities are zero and the mass falls back to the item's total weight. With
// one, a point's velocity is the linear velocity plus the spin term: (1, 2, 3) + (-10, 0, 0) =
// (-9, 2, 3). The angular momentum is the body's stored value, 7 here, and is not worked out from
// its spin of 2.
TEST_F(CollisionObjectTest, RigidBodyAccessorsReadTheBodyOrAnswerZero)
{
    Item* owner = item(Plain);
    ASSERT_NE(owner, nullptr);
    CollisionObject* o = object(owner, 1000.0f);
    EXPECT_EQ(o->getPointVelocity(Vector3(5, 0, 0)), Vector3());
    EXPECT_EQ(o->getLinearVelocity(), Vector3());
    EXPECT_FLOAT_EQ(o->getMass(), static_cast<float>(owner->getTotalWeight()));
    // The box mesh spans 0..10 around the model at x 1000.
    EXPECT_EQ(o->getMeshCentre(), Vector3(1005, 5, 5));

    ItemPhysicsBody body(nullptr, nullptr, nullptr);
    body.centre = Vector3(10, 0, 0);
    body.velocity = Vector3(1, 2, 3);
    body.angularVelocity = Vector3(0, 0, 2);
    body.angularMomentum = Vector3(0, 0, 7);
    body.mass = 4.0f;
    o->body = &body;
    // w x (p - centre) = (0, 0, 2) x (0, 5, 0) = (-10, 0, 0).
    EXPECT_EQ(o->getPointVelocity(Vector3(10, 5, 0)), Vector3(-9, 2, 3));
    EXPECT_EQ(o->getAngularMomentum(), Vector3(0, 0, 7));
    EXPECT_EQ(o->getMass(), 4.0f);
    // The body is a local, so the object must let go of it before the test returns and tearDown
    // removes the object.
    o->body = nullptr;
}

// NaN or infinity has no place in a sorted list of integer keys, so placeAt, setBoundsAround and
// updatePosition must each leave the old keys alone. A refused setBoundsAround must not mark the
// bounds as fixed either, or the object would stop following its model.
TEST_F(CollisionObjectTest, NonFinitePositionsNeverReachTheKeys)
{
    CollisionObject* o = object(nullptr, 100.0f);
    const std::int32_t before = o->ends[CollisionObject::XMin].key;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    o->placeAt(Vector3(nan, 0, 0));
    o->setBoundsAround(Vector3(0, std::numeric_limits<float>::infinity(), 0), 5.0f);
    o->model->setPosition(nan, nan, nan);
    o->updatePosition();
    EXPECT_EQ(o->ends[CollisionObject::XMin].key, before);
    EXPECT_FALSE(o->flags & CollisionObject::FlagFixedBounds);

    // Far beyond any map, the keys and vertical bounds stay ordered within 32 bits.
    CollisionObject* far = object(nullptr, 0.0f);
    // 3e9 is finite but above the 32-bit limit of 2147483647, so the conversion has to limit it
    // and still keep each minimum below its maximum.
    far->placeAt(Vector3(3e9f, -3e9f, 1e12f));
    EXPECT_LT(far->ends[CollisionObject::XMin].key, far->ends[CollisionObject::XMax].key);
    EXPECT_LT(far->ends[CollisionObject::YMin].key, far->ends[CollisionObject::YMax].key);
    EXPECT_LT(far->zMin, far->zMax);
    CollisionObject* box = scene.world.addBox(nullptr, Vector3(-3e9f, -3e9f, -3e9f), Vector3(3e9f, 3e9f, 3e9f));
    EXPECT_LT(box->ends[CollisionObject::XMin].key, box->ends[CollisionObject::XMax].key);
}

TEST_F(CollisionObjectTest, DamagedMeshDataGivesABoxOfTheModelBounds)
{
    MeshBuffer* mesh = scene.mesh({Vector3(0, 0, 0), Vector3(40, 0, 0), Vector3(0, 30, 20)});
    // The link of 1048576 lies far outside a mesh built from three points. It is written before
    // the object is made, so the object meets the damage while choosing its mesh and takes a box
    // instead: six faces of two triangles, 12 in all.
    MeshBuffer::setField<std::int32_t>(mesh->getCorner(0, 1), MeshBuffer::CornerLink, 1 << 20);
    Element* model = scene.model({mesh}, Vector3(100, 100, 0));
    CollisionObject* o = scene.add(model);
    ASSERT_NE(o->meshRef, nullptr);
    EXPECT_NE(o->meshRef, mesh);
    EXPECT_EQ(o->meshRef->triangleCount(), 12);
    EXPECT_EQ(o->meshRef->maximum.x, model->maximum.x);
}

// Plain gets a generated box, added as one child of the model's root, while the immovable type and
// the type with the flags2 bit keep the mesh they came with. The box fits the mesh without a
// margin: its y maximum is exactly the mesh's 30.
TEST_F(CollisionObjectTest, MovableItemsGetAGeneratedCollisionBox)
{
    struct Case {
        std::uint16_t type;
        bool built;
    } cases[] = {{Plain, true}, {Immovable, false}, {KeepsMesh, false}};
    for (const Case& c : cases) {
        MeshBuffer* mesh = scene.mesh({Vector3(0, 0, 0), Vector3(40, 0, 0), Vector3(0, 30, 20)});
        CollisionObject* o = scene.add(scene.model({mesh}, Vector3(100, 100, 0)));
        o->setItem(item(c.type));
        EXPECT_EQ(o->meshRef != mesh, c.built) << c.type;
        EXPECT_EQ(childCount(*o->model->root()), c.built ? 1 : 0) << c.type;
        EXPECT_FALSE(o->flags & CollisionObject::FlagActive);
        if (c.built) {
            EXPECT_EQ(o->meshRef->triangleCount(), 12);
            EXPECT_TRUE(MeshBuffer::field<std::uint32_t>(o->meshRef->getTriangle(0), MeshBuffer::TriangleFlags) & 0x8u);
            EXPECT_EQ(o->meshRef->maximum.y, 30.0f);
            // A second binding finds the box it built.
            o->flags &= ~CollisionObject::FlagCollisionBoxDone;
            // With the done flag cleared, binding has to look for an existing box; a child count
            // still at 1 shows that it did not add a second.
            o->setItem(o->item);
            EXPECT_EQ(childCount(*o->model->root()), 1);
        }
    }
}

} // namespace
} // namespace collisiontest

namespace collisiontest {
namespace {

TEST_F(CollisionObjectTest, SetModelRebuildsThePartsAndPairsAtTheItemsPlace)
{
    // KeepsMesh stops the binding from swapping in a generated box, so the keys come from the
    // meshes given here.
    Item* owner = item(KeepsMesh);
    Element* before = scene.model({scene.box(Vector3(0, 0, 0), Vector3(10, 10, 10))}, Vector3(100, 0, 0));
    CollisionObject* o = scene.add(before);
    bind(o, owner);
    // Binding leaves the object inactive, and inactive objects pair with nothing, so the flag has
    // to be set before updatePosition can find near.
    o->flags |= CollisionObject::FlagActive;
    before->collisionBody = o;
    CollisionObject* far = object(item(Plain), 400.0f); // 400..410 on x, 0..10 on y
    CollisionObject* near = object(item(Plain), 105.0f);
    o->updatePosition();
    CollisionPair* kept = o->findPair(near);
    ASSERT_NE(kept, nullptr);
    kept->contact.flags |= PairContact::FlagExcluded;
    ASSERT_EQ(o->findPair(far), nullptr);

    // The new model adds a second mesh node reaching from x 400 to 410 (300 past the position).
    Element* after = scene.model({scene.box(Vector3(0, 0, 0), Vector3(10, 10, 10)),
                                  scene.box(Vector3(300, 0, 0), Vector3(310, 10, 10))},
                                 Vector3(100, 0, 0));
    after->item = owner;
    o->setModel(after);
    EXPECT_EQ(o->model, after);
    EXPECT_EQ(before->collisionBody, nullptr);
    EXPECT_EQ(after->collisionBody, o);
    ASSERT_NE(o->nextPart, nullptr);
    EXPECT_EQ(o->nextPart->nextPart, nullptr);
    EXPECT_EQ(o->nextPart->root, o);
    // The second mesh sits at 100 + 300 = 400 to 410, right on far. No object has moved since the
    // swap, so setModel itself must have found this pair.
    EXPECT_NE(o->nextPart->findPair(far), nullptr) << "the new part pairs with what it overlaps";
    ASSERT_NE(o->findPair(near), nullptr);
    EXPECT_TRUE(o->findPair(near)->contact.flags & PairContact::FlagExcluded) << "excluded pairs stay excluded";
    Vector3 lo, hi;
    o->keyBounds(lo, hi);
    EXPECT_EQ(lo.x, 99.0f); // the one-unit margin of the mesh box
    // The root's keys cover its own mesh only, 110 plus the margin; the distant part has keys of
    // its own and does not stretch them.
    EXPECT_EQ(hi.x, 111.0f);

    // Turning the parts off takes them out of the world and their pairs with them.
    o->setPartsEnabled(false);
    EXPECT_EQ(o->nextPart, nullptr);
    EXPECT_EQ(far->pairs, nullptr);
    before->collisionBody = nullptr;
}

// The arm covers 440 to 450 on x and y, and the segment runs along y from 400 to 450, so it meets
// the face at 440 after 40 of 50 units, or 0.8. The cylinder of radius 20 around 500 never reaches
// x 445, so only the stored meshes can give that hit. Type 185 expects 1, the full length with
// nothing hit.
TEST_F(CollisionObjectTest, CharactersAreTestedByTheirStoredMeshesThroughTemporaryParts)
{
    struct Case {
        std::uint16_t type;
        float fraction;
    } cases[] = {{HeavyCharacter, 0.8f}, {185, 1.0f}};
    for (const Case& c : cases) {
        // A body box at the base and a second node (an arm) 60 units to the south-west, both stored
        // records without run-time buffers.
        Element* body = scene.storedModel({scene.box(Vector3(-20, -20, 0), Vector3(20, 20, 60)),
                                           scene.box(Vector3(-60, -60, 20), Vector3(-50, -50, 30))},
                                          Vector3(500, 500, 0));
        body->collisionShape = 2;
        body->radius = body->cylinderRadius = 20.0f;
        body->cylinderHeight = 60.0f;
        CollisionObject* character = scene.add(body);
        body->item = item(c.type);
        character->item = body->item;
        Vector3 hit;
        // Along y at x 445: only the arm (x -55 from the base) lies on the way, its face at y 440.
        EXPECT_NEAR(character->intersectSegment(hit, Vector3(445, 400, 25), Vector3(445, 450, 25), 0.0f,
                                                SweepFlags::CharacterMeshes),
                    c.fraction, 1e-5f)
            << c.type;
        EXPECT_EQ(character->nextPart, nullptr) << "the temporary parts are freed";
        if (c.fraction < 1.0f) {
            // The hit names the character's own model, and the node is the arm rather than the
            // root, although the part that was tested is already gone.
            EXPECT_EQ(character->hitModel, body);
            EXPECT_NE(character->hitNode, body->root());
        }
        // The next case puts its character in the same place, so this one has to leave first.
        scene.world.removeObject(character, false);
    }
}

} // namespace
} // namespace collisiontest
