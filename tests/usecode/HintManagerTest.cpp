// The hint manager: one shrinking marker per sighting of a hinted item, re-armed after the item
// left view, 100 ms ticks that keep the remainder, and its record through a save.
#include "TriggerFixture.h"

#include "scene/Element.h"
#include "usecode/HintManager.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool inSight = true;

class HintManagerTest : public TriggerFixture {
protected:
    HintManagerTest()
    {
        inSight = true;
        HintManager::setSightTest([](const Vector3&, const Vector3&, const Item*, const Item*) { return inSight; });
        world.avatarItem = world.add(itemType, {0, 0, 0});
        world.step = 100;
    }
    ~HintManagerTest() override { HintManager::setSightTest(nullptr); }

    // A hinted item whose model (radius 30) the view drew.
    Item* hinted(WorldPoint at = {200, 0, 10})
    {
        Item* item = world.add(otherType, at);
        world.setProperty(item, 83, 1);
        world.elements[item] = models.emplace_back(std::make_unique<Element>()).get();
        world.elements[item]->radius = 30.0f;
        drawn(item, true);
        hints.addItem(item);
        return item;
    }
    // Whether the world view drew the item's model in its last frame.
    void drawn(Item* item, bool inView)
    {
        Element& model = *world.elements.at(item);
        model.flags = inView ? model.flags & ~Element::FlagOffScreen : model.flags | Element::FlagOffScreen;
    }
    std::size_t markers() { return world.ofType(HintManager::markerType).size(); }
    void tick(int frames = 1)
    {
        for (int n = 0; n < frames; ++n) {
            hints.update();
            for (Item* m : world.ofType(HintManager::markerType))
                if (std::find(made.begin(), made.end(), m) == made.end())
                    made.push_back(m);
        }
    }

    std::vector<std::unique_ptr<Element>> models;
    HintManager hints;
    std::vector<Item*> made;
};

TEST_F(HintManagerTest, OneMarkerPerSightingShrinksAwayAndComesBackAfterLeavingView)
{
    hinted();
    tick();
    ASSERT_EQ(made.size(), 1u);
    Item* marker = made[0];
    EXPECT_EQ(world.position(marker), WorldPoint(200, 0, 10));
    const float size = 20.0f; // two thirds of the radius
    EXPECT_NEAR(world.state(marker).scale.x, size * (1400.0f / 1500.0f) * (1400.0f / 1500.0f), 1e-3f);
    EXPECT_EQ(std::count(world.sounds.begin(), world.sounds.end(), "named 5244 Attack / Appear Disappear"), 1);
    tick(7);
    EXPECT_NEAR(world.state(marker).scale.y, size * (700.0f / 1500.0f) * (700.0f / 1500.0f), 1e-3f);
    tick(7);
    EXPECT_EQ(world.state(marker).scale.z, 0.0f);
    EXPECT_FALSE(world.state(marker).destroyed);
    tick();
    EXPECT_TRUE(world.state(marker).destroyed);
    tick(30);
    EXPECT_EQ(made.size(), 1u) << "still in view: no second marker";

    // Out of view at the next check (at most a second), then in view again: a new marker.
    inSight = false;
    tick(11);
    inSight = true;
    tick(11);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(markers(), 1u);
    // Seen no more: the marker goes at once.
    inSight = false;
    tick(11);
    EXPECT_EQ(markers(), 0u);
}

// Loaded in the fast area and in the avatar's sight is not enough: a model the view does not draw
// (behind the camera) brings no marker until the view draws it.
TEST_F(HintManagerTest, AnItemTheViewDoesNotDrawGetsItsMarkerOnlyOnceDrawn)
{
    Item* idol = hinted();
    drawn(idol, false);
    tick(25);
    EXPECT_TRUE(made.empty());
    drawn(idol, true);
    tick(11);
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(HintManagerTest, TicksKeepTheRemainderAndEntriesGoWithTheirHint)
{
    Item* lamp = hinted();
    Item* ghost = hinted({300, 0, 0});
    world.step = 250;
    tick();
    EXPECT_EQ(hints.entries().front().countdown, 1300u) << "200 ms of 250";
    world.step = 50;
    tick();
    EXPECT_EQ(hints.entries().front().countdown, 1200u) << "the 50 kept and 50 more";
    EXPECT_EQ(hints.total(), 300u);

    // A disappeared item keeps its entry; a cleared hint loses it at the next tick.
    ghost->setFlags((ghost->flags() & ~Item::flagShown) | 0x40100);
    world.setProperty(lamp, 83, 0);
    world.step = 100;
    tick();
    ASSERT_EQ(hints.entries().size(), 1u);
    EXPECT_EQ(hints.entries().front().item.get(), ghost);
    tick(10);
    EXPECT_FALSE(hints.entries().front().marker.get()) << "not shown: unseen at the next check";

    // A disappeared item is not added at all; clear destroys the markers shown.
    hints.addItem(ghost);
    EXPECT_EQ(hints.entries().size(), 1u);
    hinted({400, 0, 0});
    tick();
    EXPECT_EQ(markers(), 1u);
    hints.clear();
    EXPECT_EQ(markers(), 0u);
    EXPECT_TRUE(hints.entries().empty());
}

TEST_F(HintManagerTest, ActionThreeRegistersTheItemItHints)
{
    startSystem({{1, {cmd(3, 0, otherType, 1 << 4 | 3)}}});
    Item* plate = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    Item* vase = world.add(otherType, {50, 0, 0}, Item::flagShown, 1);
    system->triggerItem(plate, 0, 0);
    EXPECT_EQ(world.getProperty(vase, 83), 1);
    ASSERT_EQ(hints.entries().size(), 1u);
    EXPECT_EQ(hints.entries().front().item.get(), vase);
}

TEST_F(HintManagerTest, RecordRoundTripsInReverseOrderAndRefusesBadCounts)
{
    Item* first = hinted();
    Item* second = hinted({300, 0, 0});
    tick(3);
    testsupport::TempDir folder;
    const std::string path = folder.file("hints");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(hints.save(out));
    std::fclose(out);

    HintManager loaded;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(loaded.load(in));
    std::fclose(in);
    ASSERT_EQ(loaded.entries().size(), 2u);
    EXPECT_EQ(loaded.entries().front().item.get(), first);
    EXPECT_EQ(loaded.entries().back().item.get(), second);
    EXPECT_EQ(loaded.entries().front().countdown, hints.entries().back().countdown);
    EXPECT_TRUE(loaded.entries().front().marker.get());

    // A count beyond the bytes left, another version and a row outside the table are refused.
    std::vector<std::uint8_t> bytes;
    in = std::fopen(path.c_str(), "rb");
    for (int c; (c = std::fgetc(in)) != EOF;)
        bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(in);
    ASSERT_EQ(bytes.size(), 4u + 4u + 2u * 48u + 16u);
    const auto refused = [&](std::vector<std::uint8_t> patched) {
        const std::string bad = folder.file("bad");
        std::FILE* f = std::fopen(bad.c_str(), "wb");
        std::fwrite(patched.data(), 1, patched.size(), f);
        std::fclose(f);
        f = std::fopen(bad.c_str(), "rb");
        HintManager other;
        const bool ok = other.load(f);
        std::fclose(f);
        return !ok;
    };
    std::vector<std::uint8_t> patched = bytes;
    patched[4] = 3;
    EXPECT_TRUE(refused(patched)) << "three entries in the bytes of two";
    patched = bytes;
    patched[0] = 2;
    EXPECT_TRUE(refused(patched));
    patched = bytes;
    patched[8 + 3] = 0x7F;
    EXPECT_TRUE(refused(patched));
    EXPECT_FALSE(refused(bytes));
}

} // namespace
