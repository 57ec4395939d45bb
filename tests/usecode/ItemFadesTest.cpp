// The fade processes: items fading out (and sinking), fading in, and attached model nodes fading
// away; their records through the save-game path.
#include "TriggerFixture.h"

#include "core/ProcessTable.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/FadeInItemProcess.h"
#include "usecode/FadeOutElementProcess.h"
#include "usecode/FadeOutItemProcess.h"
#include "usecode/ItemFades.h"
#include "world/Item.h"

#include <memory>

namespace {

// TriggerFixture brings the world, the item types and the process helpers. The tests read a fade
// through property 32: 0 is opaque, a fade-in starts at 255 and a finished fade-out stands at 256.
class ItemFadesTest : public TriggerFixture {
protected:
    // Runs frames while processes are left, up to frames; answers the frames run.
    int runOut(int frames)
    {
        // The count takes in every process, so a fade still running from earlier in a test
        // lengthens the run; the cap keeps a fade that does not end from hanging the test.
        int n = 0;
        while (countProcesses(-1) && n < frames) {
            runProcesses();
            ++n;
        }
        return n;
    }
    int level(const Item* item) const { return world.getProperty(item, 32); }
};

TEST_F(ItemFadesTest, FadeOutTakes256IntervalsAfterItsDelayAndDestroysWithOptionOne)
{
    struct Case {
        std::int32_t options;
        std::uint32_t expectedOptions;
        bool destroyed;
    };
    // Options -1 ask for the default, which reads back as 3: 1 destroys the item, 2 makes it
    // non-solid when it sinks. With 0 the faded item stays in the world.
    for (const Case c : {Case{-1, 3, true}, Case{1, 1, true}, Case{0, 0, false}}) {
        SCOPED_TRACE(c.options);
        Item* lamp = world.add(otherType, {0, 0, 0});
        world.step = 10;
        // After the item come the fade interval, the sink delay and the sink interval; a sink
        // interval of 0 means no sinking.
        auto* fade = startFadeOutItem(c.options, 100, ItemHandle(lamp), 10, 0, 0);
        EXPECT_EQ(fade->getOptions(), c.expectedOptions);
        for (int n = 0; n < 10; ++n)
            runProcesses();
        EXPECT_EQ(level(lamp), 0) << "the start delay";
        EXPECT_EQ(lamp->flags() & 0x1000, 0u);
        // Each 10 ms step of a 10 ms interval leaves the accumulator at the interval; the next
        // frame's step passes it.
        runProcesses();
        runProcesses();
        EXPECT_EQ(level(lamp), 1);
        EXPECT_NE(lamp->flags() & 0x1000, 0u);
        const int frames = runOut(400);
        // One level per frame from 1 to 256 makes 255 frames, and the process is gone in the frame
        // that reaches 256.
        EXPECT_EQ(frames, 255);
        EXPECT_EQ(world.state(lamp).destroyed, c.destroyed);
        EXPECT_EQ(level(lamp), 256);
    }
}

TEST_F(ItemFadesTest, SinkingRunsBesideTheFadeAndAStuckItemFadesThreeTimesAsFast)
{
    // A frame longer than the interval makes several levels due at once: 100 ms at interval 30
    // gives three, so two frames give the 6 checked below.
    world.step = 100;
    // Options 7: destroy, non-solid while sinking, faster once stuck; the floor 3 units down.
    Item* corpse = world.add(otherType, {0, 0, 10}, Item::flagShown | Item::flagSolid);
    // The world refuses the move to z 7, so the corpse sinks from 10 to 8 and no further.
    world.blocked.push_back({0, 0, 7});
    auto* fade = startFadeOutItem(7, 0, ItemHandle(corpse), 30, 200, 50);
    runProcesses();
    runProcesses();
    EXPECT_EQ(world.position(corpse).z, 10) << "the sink delay";
    EXPECT_EQ(level(corpse), 6);
    runProcesses();
    EXPECT_EQ(world.position(corpse).z, 9);
    EXPECT_EQ(corpse->flags() & Item::flagSolid, 0u);
    runProcesses();
    runProcesses();
    EXPECT_EQ(world.position(corpse).z, 8);
    EXPECT_EQ(fade->getFadeInterval(), 10u) << "stuck: a third of 30";
    // Bit 4 has gone from 7 once the interval is cut, so the speed-up is not left set to be
    // applied again.
    EXPECT_EQ(fade->getOptions(), 3u);

    // An item sinking below -100 ends it; without option 1 it stays.
    Item* post = world.add(otherType, {500, 0, -98});
    // Fade interval 0 switches the fading off and leaves the sinking: at one unit per 10 ms, one
    // frame is enough for -99, -100 and -101. The corpse is still fading, so runOut stops at its
    // cap.
    startFadeOutItem(0, 0, ItemHandle(post), 0, 0, 10);
    runOut(5);
    EXPECT_EQ(world.position(post).z, -101);
    EXPECT_FALSE(world.state(post).destroyed);
    EXPECT_EQ(level(post), 0);
}

TEST_F(ItemFadesTest, FadeOutEndsForAnItemNotShownOrWithoutIntervals)
{
    Item* hidden = world.add(otherType, {0, 0, 0}, 0);
    Item* still = world.add(otherType, {10, 0, 0});
    startFadeOutItem(-1, 0, ItemHandle(hidden), 10, 0, 0);
    startFadeOutItem(0, 0, ItemHandle(still), 0, 0, 0);
    // One frame ends both: the item that is not shown, and the one that has neither a fade nor a
    // sink interval to work with.
    runProcesses();
    EXPECT_EQ(countProcesses(-1), 0);
    EXPECT_TRUE(world.state(hidden).destroyed) << "destroyed even when it left the fast area";
    EXPECT_FALSE(world.state(still).destroyed);
}

TEST_F(ItemFadesTest, FadeInGoesFromInvisibleToOpaqueOrItsOwnLevel)
{
    world.step = 20;
    Item* glass = world.add(otherType, {0, 0, 0});
    // With this flag and a level of its own the glass stops at 100 and keeps the flag. The crate
    // has neither, so it goes on to 0 and loses the flag that its fade set.
    glass->setFlags(glass->flags() | 0x1000);
    world.setProperty(glass, 32, 100);
    Item* crate = world.add(otherType, {10, 0, 0});
    startFadeInItem(0, 20, glass);
    startFadeInItem(0, 20, crate);
    EXPECT_EQ(level(glass), 255);
    EXPECT_EQ(level(crate), 255);
    EXPECT_NE(crate->flags() & 0x1000, 0u);
    runProcesses();
    runProcesses();
    EXPECT_EQ(level(glass), 254);
    // 5.1 seconds: 255 steps after the first frame filled the accumulator.
    EXPECT_EQ(runOut(400), 254);
    // The crate sets the frame count with 255 levels to go. The glass has 155 and must hold its
    // level while the crate's fade runs on.
    EXPECT_EQ(level(glass), 100);
    EXPECT_NE(glass->flags() & 0x1000, 0u);
    EXPECT_EQ(level(crate), 0);
    EXPECT_EQ(crate->flags() & 0x1000, 0u);

    // With interval 0 the item stays invisible.
    Item* ghost = world.add(otherType, {20, 0, 0});
    startFadeInItem(0, 0, ghost);
    runOut(3);
    EXPECT_EQ(level(ghost), 255);
}

TEST_F(ItemFadesTest, ElementFadeLowersTheNodesAlphaThenTakesItOffTheModel)
{
    Element model;
    model.setRoot(std::make_unique<ElementInstance>());
    auto* shaft = new ElementInstance();
    ASSERT_NE(model.attachSubtree(shaft, model.root()), 0u);
    Item* target = world.add(otherType, {0, 0, 0});
    world.elements[target] = &model;
    world.step = 100;
    startFadeOutElement(target, shaft, 100, 25);
    runProcesses();
    EXPECT_EQ(shaft->getAlpha(), 255) << "the delay";
    runProcesses();
    // One alpha step each 25 ms takes off 4 per frame. The 251 left need 63 frames, as 251 / 4 is
    // 62.75.
    EXPECT_EQ(shaft->getAlpha(), 251);
    EXPECT_EQ(runOut(100), 63);
    EXPECT_EQ(model.root()->firstChild, nullptr);
    EXPECT_EQ(world.bodyRebuilds, 1);

    // A node taken off by something else ends the fade without touching the model.
    auto* other = new ElementInstance();
    ASSERT_NE(model.attachSubtree(other, model.root()), 0u);
    startFadeOutElement(target, other, 0, 25);
    // The node is freed before the fade's first frame, so the process has to notice this without
    // reading through the pointer it was started with.
    delete model.detachInstance(other->instance);
    runProcesses();
    EXPECT_EQ(countProcesses(-1), 0);
    EXPECT_EQ(world.bodyRebuilds, 1);
}

TEST_F(ItemFadesTest, ALoadedElementFadeEndsAtOnce)
{
    Element model;
    model.setRoot(std::make_unique<ElementInstance>());
    auto* shaft = new ElementInstance();
    ASSERT_NE(model.attachSubtree(shaft, model.root()), 0u);
    Item* crate = world.add(otherType, {10, 0, 0});
    const ItemHandle keepCrate(crate);
    world.elements[crate] = &model;
    auto* node = startFadeOutElement(crate, shaft, 0, 25);
    const std::vector<std::uint8_t> nodeBytes = testsupport::savedProcess(*node);
    // Terminated and reaped by a frame, so that the load finds the process's slot free.
    node->terminate();
    runProcesses();
    ASSERT_NE(restored<FadeOutElementProcess>(nodeBytes), nullptr);
    runProcesses();
    EXPECT_EQ(countProcesses(-1), 0);
    EXPECT_EQ(shaft->getAlpha(), 255);
}

TEST_F(ItemFadesTest, SavedFadesLoadAndFinishAlike)
{
    world.step = 10;
    Item* lamp = world.add(otherType, {0, 0, 0});
    Item* crate = world.add(otherType, {10, 0, 0});
    const ItemHandle keepLamp(lamp);
    const ItemHandle keepCrate(crate);
    auto* out = startFadeOutItem(-1, 0, keepLamp, 10, 0, 0);
    auto* in = startFadeInItem(0, 10, crate);
    // The records are taken in mid-fade, after about 99 steps; the steps that remain fit well
    // within the 400 frames below.
    for (int n = 0; n < 100; ++n)
        runProcesses();
    const std::vector<std::uint8_t> outBytes = testsupport::savedProcess(*out);
    const std::vector<std::uint8_t> inBytes = testsupport::savedProcess(*in);
    out->terminate();
    in->terminate();
    runProcesses();
    ASSERT_NE(restored<FadeOutItemProcess>(outBytes), nullptr);
    ASSERT_NE(restored<FadeInItemProcess>(inBytes), nullptr);
    runOut(400);
    EXPECT_TRUE(world.state(lamp).destroyed);
    EXPECT_EQ(level(crate), 0);
    EXPECT_EQ(crate->flags() & 0x1000, 0u);

    // Another version or a row outside the handle table refuses the record.
    auto* again = startFadeInItem(0, 10, crate);
    std::vector<std::uint8_t> bytes = testsupport::savedProcess(*again);
    std::vector<std::uint8_t> badVersion = bytes;
    std::vector<std::uint8_t> badRow = bytes;
    // The fade-in's own part is the last 44 bytes: the version first, then the item's row in four
    // bytes, low byte first. 0xFF in the lowest and 0x7F in the highest make a huge row.
    const std::size_t own = bytes.size() - 44;
    badVersion[own] = 2;
    badRow[own + 4] = 0xFF;
    badRow[own + 7] = 0x7F;
    EXPECT_EQ(restored<FadeInItemProcess>(badVersion), nullptr);
    EXPECT_EQ(restored<FadeInItemProcess>(badRow), nullptr);
    bytes.resize(bytes.size() - 4);
    EXPECT_EQ(restored<FadeInItemProcess>(bytes), nullptr);
}

} // namespace
