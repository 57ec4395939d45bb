// The game's humanoid hooks over a shown body in the fast area.

#include <gtest/gtest.h>

#include "creatures/HumanoidHooks.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionWorld.h"
#include "shell/GameHumanoidHooks.h"
#include "tests/world/FastAreaTestFixture.h"
#include "world/Item.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

// Saves the whole set of humanoid hooks before installing the game's own, so TearDown can hand
// later tests the set they had.
class GameHumanoidHooksTest : public fastareatest::FastAreaTest {
protected:
    void SetUp() override
    {
        FastAreaTest::SetUp();
        savedHumanoidHooks = HumanoidHooks::get();
        installGameHumanoidHooks();
    }
    void TearDown() override
    {
        HumanoidHooks::get() = savedHumanoidHooks;
        // The collision objects go before the base fixture ends the fast area in which their
        // elements stand.
        collisions.removeAll();
        FastAreaTest::TearDown();
    }

    HumanoidHooks savedHumanoidHooks;
    CollisionWorld collisions;
};

// A body put in a bed keeps its collision box around the lying model, however it moves after.
TEST_F(GameHumanoidHooksTest, ABodyInABedHasItsBoundsFixedAroundItsModel)
{
    lookAt(8704, 8704);
    Item* body = place(FirstMap, 3, 8650, 8650);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->flags() & Item::flagShown);
    giveBall(body, 60.0f);
    Element* model = store(FirstMap).getFastAreaEntry(body)->element;
    CollisionObject* object = collisions.addObject(model);
    ASSERT_NE(object, nullptr);
    // The hook is handed only the item, so this link on the element is what leads it to the
    // collision object.
    model->collisionBody = object;
    object->updatePosition();

    ASSERT_NE(HumanoidHooks::get().rebuildBounds, nullptr);
    HumanoidHooks::get().rebuildBounds(body);
    // Unlinked by hand, since the object is dropped in TearDown and the element must not keep
    // pointing at it.
    model->collisionBody = nullptr;

    EXPECT_TRUE(object->flags & CollisionObject::FlagFixedBounds);
    const Vector3 centre = model->getWorldCentre();
    Vector3 lo, hi;
    object->keyBounds(lo, hi);
    // The box may be larger than the ball of 60, but must reach at least that far each way in x
    // and z.
    EXPECT_LE(lo.x, centre.x - 60.0f);
    EXPECT_GE(hi.x, centre.x + 60.0f);
    EXPECT_LE(lo.z, centre.z - 60.0f);
    EXPECT_GE(hi.z, centre.z + 60.0f);
}

} // namespace
