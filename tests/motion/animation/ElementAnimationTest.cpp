#include "motion/animation/ElementAnimation.h"

#include <vector>
#include <cmath>
#include <memory>

#include "motion/animation/ElementModel.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "tests/motion/animation/AnimFixture.h"

namespace animtest {
namespace {

constexpr std::int32_t Shin = 33;

class ElementAnimation : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        const struct {
            std::int32_t bone, parent;
            Vector3 bind;
        } nodes[] = {{Bip01, 0, {0, 0, 0}},        {Pelvis, Bip01, {0, 0, 40}}, {Torso, Pelvis, {0, 0, 20}},
                     {Head, Torso, {0, 0, 30}},     {LeftThigh, Pelvis, {0, 0, -5}}, {Shin, LeftThigh, {0, 0, -40}}};
        for (const auto& n : nodes) {
            auto* node = new ElementInstance;
            node->nameId = n.bone;
            node->parentNameId = n.parent;
            node->bindPosition = node->localPosition = n.bind;
            ASSERT_TRUE(element.addNode(node));
        }
        element.setPosition(Vector3(100.0f, 200.0f, 0.0f));
        element.update();
    }

    Vector3 worldOf(std::int32_t bone)
    {
        return element.findNode(bone, nullptr, 0)->worldPosition;
    }

    Element element;
};

void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);
    EXPECT_NEAR(a.z, b.z, 0.01f);
}

TEST_F(ElementAnimation, ModelSeesTheNodesInFlatOrder)
{
    ElementModel& model = ElementModel::of(element);
    EXPECT_EQ(&ElementModel::of(element), &model);
    ASSERT_EQ(model.nodeCount(), 6);
    EXPECT_EQ(model.bone(0), Bip01);
    EXPECT_EQ(model.parent(0), -1);
    const int shin = model.findNode(Shin);
    ASSERT_GE(shin, 0);
    EXPECT_EQ(model.bone(model.parent(shin)), LeftThigh);
    expectNear(model.bindPosition(shin), Vector3(0, 0, -40));
    EXPECT_EQ(model.findNode(Tail), -1);
    // A node attached later is seen.
    auto* tail = new ElementInstance;
    tail->nameId = Tail;
    tail->parentNameId = Pelvis;
    ASSERT_TRUE(element.addNode(tail));
    EXPECT_EQ(model.nodeCount(), 7);
    EXPECT_GE(model.findNode(Tail), 0);
    // Detached, then linked again under another node: the tables follow each change.
    ElementInstance* kept = element.detachByName(Tail, true);
    ASSERT_EQ(kept, tail);
    EXPECT_EQ(model.nodeCount(), 6);
    EXPECT_EQ(model.findNode(Tail), -1);
    kept->parentNameId = Head;
    ASSERT_TRUE(element.addNode(kept));
    ASSERT_EQ(model.nodeCount(), 7);
    EXPECT_EQ(model.bone(model.parent(model.findNode(Tail))), Head);
    delete element.detachByName(Tail, true);
    EXPECT_EQ(model.nodeCount(), 6);
}

TEST_F(ElementAnimation, ModelSeesANodeSwappedForAnotherBetweenTwoLooks)
{
    // A weapon model moved from one node to another: one node off, another on, with the count,
    // the first and the last node as before. The model lists the element's nodes, not the gone one.
    auto hang = [this](std::int32_t under) {
        auto* node = new ElementInstance;
        node->nameId = Tail;
        return element.attachAtNode(node, under, 0);
    };
    const std::uint32_t stowed = hang(Torso);
    ElementModel& model = ElementModel::of(element);
    ASSERT_EQ(model.nodeCount(), 7);
    delete element.detachInstance(stowed);
    hang(Head);
    std::vector<const ElementInstance*> walked;
    element.forEachNode([&walked](const ElementInstance& node) { walked.push_back(&node); });
    ASSERT_EQ(model.nodeCount(), static_cast<int>(walked.size()));
    for (int n = 0; n < model.nodeCount(); ++n)
        EXPECT_EQ(model.node(n), walked[static_cast<std::size_t>(n)]) << n;
}

TEST_F(ElementAnimation, AClipPoseTurnsTheNodesItHasTracksFor)
{
    std::vector<AnimationClip> clips = library();
    AnimationClip& wave = clips[0];
    ASSERT_EQ(wave.animationId, Wave);
    element.findNode(Head, nullptr, 0)->setPosition(Vector3(0, 5, 30)); // moved away from its bind
    updateElement(element, &wave, 1000);
    // The thigh turned a quarter about x: the shin below it now points along +y.
    expectNear(worldOf(LeftThigh), Vector3(100, 200, 35));
    expectNear(worldOf(Shin), Vector3(100, 240, 35));
    // Nodes with a track go back to their bind position; others keep theirs, turned with their
    // parent: the torso's quarter turn about z carries the head's offset of 5 from +y to -x.
    expectNear(worldOf(Head), Vector3(95, 200, 90));
    expectNear(element.findNode(Torso, nullptr, 0)->localPosition, Vector3(0, 0, 20));
    // At time 0 the pose is the bind pose again.
    updateElement(element, &wave, 0);
    expectNear(worldOf(Shin), Vector3(100, 200, -5));
}

TEST_F(ElementAnimation, ControllerPosesTheElementOnlyWhileSwitchedOn)
{
    QOAnimCon* controller = createAnimController(element);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(createAnimController(element), controller);
    EXPECT_EQ(element.animController, controller);
    ASSERT_TRUE(controller->playAnimation(request(Walk)));

    controller->update(200); // transforms are off: the element keeps its pose
    element.update();
    expectNear(worldOf(Shin), Vector3(100, 200, -5));

    // On: the element takes the pose of the clips' present time at once, and the clips do not move
    // on (their run does that, by the time since its last): a model switched on again, as one
    // rebuilt after a load is, plays no further ahead than one switched on once.
    switchElementAnimation(element, true);
    EXPECT_TRUE(controller->appliesTransforms());
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryLower).time, 200);
    element.update();
    EXPECT_GT(std::abs(worldOf(Shin).y - 200.0f), 1.0f) << "the clip's pose at 200 ms";
    switchElementAnimation(element, true);
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryLower).time, 200);
    controller->update(300);
    element.update();
    // Walk turns the thigh -45 degrees about x at 500 ms.
    const float s = std::sqrt(0.5f) * 40.0f;
    expectNear(worldOf(Shin), Vector3(100, 200 - s, 35 - s));

    switchElementAnimation(element, false);
    EXPECT_FALSE(controller->appliesTransforms());
    controller->update(500);
    element.update();
    expectNear(worldOf(Shin), Vector3(100, 200 - s, 35 - s));
}

TEST_F(ElementAnimation, AControllerEndedBeforeItsElementLeavesItWithout)
{
    QOAnimCon* controller = createAnimController(element);
    ASSERT_EQ(element.animController, controller);
    delete controller; // as the scheduler's reap or a load's kill of every process does
    EXPECT_EQ(element.animController, nullptr);
    switchElementAnimation(element, true); // nothing left to run (checked by the sanitizer)
    EXPECT_NE(createAnimController(element), nullptr);
}

TEST_F(ElementAnimation, DestroyingTheElementEndsItsController)
{
    auto doomed = std::make_unique<Element>();
    auto* root = new ElementInstance;
    root->nameId = Bip01;
    ASSERT_TRUE(doomed->addNode(root));
    QOAnimCon* controller = createAnimController(*doomed);
    EXPECT_EQ(controller->getModel(), &ElementModel::of(*doomed));
    // Bound to the model though the element names another (as a load may leave one).
    auto bystander = std::make_unique<QOAnimCon>();
    bystander->attachModel(&ElementModel::of(*doomed));
    doomed.reset(); // the unregistered controller and the model go with it (checked by the sanitizer)
    EXPECT_EQ(bystander->getModel(), nullptr);
    bystander.reset();
    switchElementAnimation(element, true); // an element without a controller is left alone
    EXPECT_EQ(element.animController, nullptr);
}

} // namespace
} // namespace animtest
