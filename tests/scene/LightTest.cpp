// Vertex lighting of meshes by ambient, unbounded and point lights, flicker and pulse timing, the
// relight budget and the light manager's save record.

#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/MeshBuffer.h"
#include "scene/WorldView.h"

#include "tests/support/TempDir.h"
#include "tests/support/TriangleElement.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One flat triangle in z = 0 facing +z: corners (0, 0), (0, 100), (100, 0).
std::unique_ptr<Element> triangleElement(std::uint32_t materialFlags = 0)
{
    // These bytes show up only in the "tinted material" row of the first test, where half of (100,
    // 200, 50) gives (50, 100, 25); the plain unlit row expects white instead.
    static const std::uint8_t colour[3] = {100, 200, 50};
    return testsupport::triangleElement(Vector3(0, 0, 0), Vector3(0, 100, 0), Vector3(100, 0, 0), materialFlags, colour);
}

using Colour = std::array<int, 3>;

Colour corner(const Element& e, int c)
{
    // Reads the stored colour of the first triangle alone and widens it to int, so failures print
    // as numbers. The element must already have a root with a mesh and at least one triangle.
    const MeshCorner& k = e.root()->mesh()->getTriangles()[0].corners[c];
    return {k.colour[0], k.colour[1], k.colour[2]};
}

// Returns a bare new object that the caller must delete, after taking it out of any manager that
// lists it. A radius of 0 makes the light unbounded; a positive one makes it a point light.
LightSource* light(int r, int g, int b, Vector3 at, float radius, std::uint32_t flags = 0)
{
    LightSource::Params p;
    p.red = r;
    p.green = g;
    p.blue = b;
    p.position = at;
    p.radius = radius;
    p.flags = flags;
    return new LightSource(p);
}

TEST(LightTest, CornerColoursFollowTheLights)
{
    // corner1 serves for corners 1 and 2 alike: both lie 100 from the origin, so a point light
    // above corner 0 is equally far from each.
    struct Case {
        const char* name;
        std::vector<LightSource*> lights;
        std::uint32_t materialFlags;
        float tint;
        Colour corner0;
        Colour corner1;
    };
    // Expected values are ambient (5, 5, 10) plus the lights, with fractions cut off. Two
    // unbounded lights are averaged, not summed: red (100 + 20) / 2 + 5 = 65. The cos 0.6 row fits
    // a weight of 0.9: 90.9, 54.9 and 27.9 are cut to 90, 54 and 27, giving 95, 59 and 37. The
    // element's tint scales the sum, ambient included: 105 x 0.5 = 52.5, stored as 52. The light
    // out of reach sits 50 away with a radius of 40.
    const Case cases[] = {
        {"ambient only", {}, 0, 1.0f, {5, 5, 10}, {5, 5, 10}},
        {"unbounded overhead", {light(100, 50, 20, Vector3(0, 0, 1000), 0)}, 0, 1.0f, {105, 55, 30}, {105, 55, 30}},
        {"unbounded at cos 0.6", {light(101, 61, 31, Vector3(0, 800, 600), 0)}, 0, 1.0f, {95, 59, 37}, {95, 59, 37}},
        {"unbounded below", {light(100, 50, 20, Vector3(0, 0, -1000), 0)}, 0, 1.0f, {5, 5, 10}, {5, 5, 10}},
        {"two unbounded averaged",
         {light(100, 50, 20, Vector3(0, 0, 1000), 0), light(20, 40, 60, Vector3(0, 0, 10), 0)}, 0, 1.0f,
         {65, 50, 50}, {65, 50, 50}},
        {"negative unbounded", {light(4, 4, 4, Vector3(0, 0, 1000), 0, LightSource::Negative)}, 0, 1.0f, {1, 1, 6},
         {1, 1, 6}},
        {"tinted by the element", {light(100, 50, 20, Vector3(0, 0, 1000), 0)}, 0, 0.5f, {52, 27, 15}, {52, 27, 15}},
        {"point light over corner 0", {light(200, 100, 0, Vector3(0, 0, 50), 500)}, 0, 1.0f, {205, 105, 10},
         {120, 62, 10}},
        {"point light out of reach", {light(200, 100, 0, Vector3(0, 0, 50), 40)}, 0, 1.0f, {5, 5, 10}, {5, 5, 10}},
        {"unlit material", {light(100, 50, 20, Vector3(0, 0, 1000), 0)}, 0x100, 1.0f, {255, 255, 255},
         {255, 255, 255}},
        {"tinted material", {}, 0x100 | 0x01, 0.5f, {50, 100, 25}, {50, 100, 25}},
    };
    for (const Case& c : cases) {
        // A new manager and element for each row keep lights and stored colours from leaking into
        // the next one.
        LightManager manager;
        auto element = triangleElement(c.materialFlags);
        element->colour[0] = element->colour[1] = element->colour[2] = c.tint;
        for (LightSource* l : c.lights)
            manager.addFreeLight(l, false);
        manager.lightElement(*element);
        EXPECT_EQ(corner(*element, 0), c.corner0) << c.name;
        EXPECT_EQ(corner(*element, 1), c.corner1) << c.name;
        EXPECT_EQ(corner(*element, 2), c.corner1) << c.name;
        // The manager lists these lights by pointer, so it has to let go of them before they are
        // deleted.
        manager.removeAll();
        for (LightSource* l : c.lights)
            delete l;
    }
}

TEST(LightTest, WholeMeshAndOversizedMeshesTakeTheLightAtTheirCentre)
{
    LightManager manager;
    std::unique_ptr<LightSource> sun(light(100, 50, 20, Vector3(0, 0, 1000), 0));
    manager.addFreeLight(sun.get(), false);
    float colour[3];
    float highlight[3];
    // No surface normal is passed, so direction cannot weigh in; the light counts by half together
    // with ambient: (100 + 5) x 0.5 = 52.5 for red and (20 + 10) x 0.5 = 15 for blue.
    manager.computeLightAt(Vector3(), 10.0f, colour, highlight);
    EXPECT_FLOAT_EQ(colour[0], (100 + 5) * 0.5f);
    EXPECT_FLOAT_EQ(colour[2], (20 + 10) * 0.5f);

    // More corners than the scratch holds: lit as a whole, never past the scratch.
    auto buffer = MeshBuffer::withCapacity(1700);
    // Triangles start 2 apart and are 1 wide, so no two share a corner and the mesh has 3 x 1700 =
    // 5100 separate ones.
    for (int i = 0; i < 1700; ++i)
        buffer->addTriangle(Vector3(2.0f * i, 0, 0), Vector3(2.0f * i, 1, 0), Vector3(2.0f * i + 1, 0, 0));
    buffer->allocVertexBuffer(1);
    buffer->computeBounds(true);
    auto mesh = std::make_unique<Mesh>();
    // release() gives up the unique_ptr's ownership, so the buffer must not be used through it
    // after this call.
    mesh->initFromBuffer(buffer.release(), true);
    auto node = std::make_unique<ElementInstance>();
    node->setMesh(std::move(mesh));
    Element element;
    element.setRoot(std::move(node));
    element.update();
    // The return value counts corners lit, and the whole-mesh path still has to report all 5100.
    EXPECT_EQ(manager.lightElement(element), 3 * 1700);
    const ElementInstance& root = *element.root();
    // Recomputes the expected colour from the root's position and the mesh radius. Each triangle
    // must then carry that same red, truncated to int, which shows that no corner was lit by
    // itself or left out.
    manager.computeLightAt(root.worldPosition, root.mesh()->record().radius, colour, highlight);
    for (const MeshTriangle& t : root.mesh()->getTriangles())
        ASSERT_EQ(t.corners[2].colour[0], static_cast<int>(colour[0]));
    manager.removeAll();
}

TEST(LightTest, WaterAboveTheElementDimsItsUnboundedLight)
{
    LightManager manager;
    LightItemHooks hooks;
    // The surface is reported 300 above whatever point is asked about, so the depth is the same
    // wherever the manager samples it.
    hooks.waterLevelAt = [](const Vector3& point, float& level) {
        level = point.z + 300.0f;
        return true;
    };
    manager.setItemHooks(hooks);
    std::unique_ptr<LightSource> sun(light(100, 50, 20, Vector3(0, 0, 1000), 0));
    manager.addFreeLight(sun.get(), false);
    auto element = triangleElement();
    manager.lightElement(*element);
    // A flat mesh 300 under the surface: factor max(1 - 300 x 0.004, 0.1) = 0.1 on (5 + 100, 5 + 50).
    EXPECT_EQ(corner(*element, 0)[0], 10);
    // Green is (5 + 50) x 0.1 = 5.5, stored as 5; red is 10.5, stored as 10. The factor therefore
    // covers ambient as well as the sun.
    EXPECT_EQ(corner(*element, 0)[1], 5);
    LightingSettings unshaded;
    unshaded.waterShading = 0;
    manager.applySettings(unshaded);
    // The mesh already holds its dimmed colours, so it is marked stale before being lit again
    // under the new settings. Red then returns to the full 5 + 100.
    manager.invalidateElementLighting(element.get(), 1);
    manager.lightElement(*element);
    EXPECT_EQ(corner(*element, 0)[0], 105);
    manager.removeAll();
}

TEST(LightTest, PulseAndFlickerFollowTheirTiming)
{
    // Builds identical pulsing lights by value: one is stepped directly and later serves as a
    // point light, the other becomes the unbounded light in the manager part.
    const auto pulsing = [] {
        LightSource made;
        made.setColour(200, 100, 40);
        made.flags = LightSource::Animated;
        made.setFlickerMode(0);
        made.setFlickerRate(1.0f);
        made.setFlickerDepth(0.5f);
        return made;
    };
    LightSource pulse = pulsing();
    // With rate 1 and depth 0.5 the level is a sine with a period of 1000 ticks, swinging between
    // 1 and 1 - 0.5. Its middle is 0.75 and its half swing 0.25. Tick 1125 is an eighth of a
    // period in, so sin 45° gives about 0.927, or red near 185. The tolerance of 1 absorbs integer
    // colours.
    const struct {
        std::uint32_t tick;
        float level;
    } pulses[] = {{250, 1.0f}, {750, 0.5f}, {1250, 1.0f}, {1125, 0.75f + 0.25f * 0.7071068f}};
    for (const auto& p : pulses) {
        ASSERT_TRUE(pulse.updateFlicker(true, p.tick));
        EXPECT_NEAR(pulse.getColour()[0], 200 * p.level, 1.0) << p.tick;
        EXPECT_NEAR(pulse.getColour()[2], 40 * p.level, 1.0) << p.tick;
    }
    EXPECT_FALSE(pulse.updateFlicker(true, 1125)); // the same tick again
    // Tick 2000 is new, so the refusal here comes from the false first argument and not from a
    // repeated tick.
    EXPECT_FALSE(pulse.updateFlicker(false, 2000));

    LightSource flicker;
    flicker.setColour(200, 200, 200);
    flicker.flags = LightSource::Animated;
    flicker.setFlickerMode(1);
    flicker.setFlickerDepth(0.4f);
    flicker.setFlickerRate(0.5f); // truncates to 0, counted as 1 change a second
    // Changes fall on whole multiples of 1000 ticks, not 1000 after the last call: 1000, 1500 and
    // 1999 all point to 2000, while 2000 itself already points to 3000. The call returns true even
    // between changes.
    for (std::uint32_t t : {1000u, 1500u, 1999u, 2000u, 2700u, 3000u}) {
        EXPECT_TRUE(flicker.updateFlicker(true, t));
        EXPECT_EQ(flicker.nextFlickerTick, t < 2000 ? 2000u : t < 3000 ? 3000u : 4000u) << t;
        // Depth 0.4 lets the colour sink to 200 x 0.6 = 120; 119 leaves room for truncation. The
        // drawn level is random-looking, so only its range is checked.
        EXPECT_GE(flicker.getColour()[1], 119) << t;
        EXPECT_LE(flicker.getColour()[1], 200) << t;
    }
    flicker.setFlickerRate(4.0f);
    flicker.updateFlicker(true, 5000);
    // Four changes a second are 1000 / 4 = 250 ticks apart, so the one after 5000 is due at 5250.
    EXPECT_EQ(flicker.nextFlickerTick, 5250u);

    // Through the manager: point lights flicker only when enabled, unbounded ones never.
    LightManager manager;
    LightingSettings settings;
    settings.flicker = 1;
    manager.applySettings(settings);
    LightSource ambient = pulsing();
    // Radius decides which list a light joins, so it is set on both lights before they are added.
    ambient.setRadius(0.0f);
    pulse.setRadius(100.0f);
    manager.addFreeLight(&pulse, false);
    manager.addFreeLight(&ambient, false);
    manager.update(3250);
    EXPECT_EQ(pulse.lastTick, 3250u);
    // The unbounded light is flagged Animated too, yet its lastTick stays 0, so it was not stepped
    // at all.
    EXPECT_EQ(ambient.lastTick, 0u);
    EXPECT_EQ(std::min(manager.skipFrames, manager.avatarSkipFrames), 1);
    manager.removeAll();
}

TEST(LightTest, RelightBudgetSpreadsWorkOverTheInterval)
{
    LightManager manager;
    LightingSettings settings;
    settings.skipFrames = 2; // an interval of 3 frames
    manager.applySettings(settings);
    ASSERT_EQ(manager.skipFrames, 3);
    std::unique_ptr<LightSource> sun(light(100, 50, 20, Vector3(0, 0, 1000), 0));
    manager.addFreeLight(sun.get(), false);
    std::vector<std::unique_ptr<Element>> elements;
    for (int i = 0; i < 6; ++i)
        elements.push_back(triangleElement());
    // Counts meshes last lit in the given frame. Frames advance with each update() call, not with
    // its argument, which is 1 throughout this test.
    auto litAt = [&](std::uint32_t frame) {
        int count = 0;
        for (auto& e : elements)
            count += e->root()->mesh()->litFrame == frame;
        return count;
    };
    // Frames 0 to 2 pass; at frame 3 every mesh is lit (never lit before), one unit of work each.
    for (int frame = 0; frame < 3; ++frame)
        manager.update(1);
    for (auto& e : elements)
        manager.lightElement(*e);
    EXPECT_EQ(litAt(3), 6);
    for (int frame = 3; frame < 6; ++frame)
        manager.update(1);
    EXPECT_EQ(manager.budgetPerFrame, 2u); // 6 units over an interval of 3 frames
    // Frame 6: all stale again; the budget lets three through, the rest wait for frame 7.
    for (auto& e : elements)
        manager.invalidateElementLighting(e.get(), 0);
    for (auto& e : elements)
        manager.lightElement(*e);
    // Budget 2 still lets three meshes through, which fits a check that stops only once the work
    // done exceeds the budget: 0, 1 and 2 pass, 3 does not.
    EXPECT_EQ(litAt(6), 3);
    manager.update(1);
    for (auto& e : elements)
        manager.lightElement(*e);
    // The three meshes lit in frame 6 keep that frame number, so exactly the three postponed ones
    // are lit now, and no mesh stays pending.
    EXPECT_EQ(litAt(7), 3);
    for (auto& e : elements)
        EXPECT_FALSE(e->root()->mesh()->flags & Mesh::RelightPending);
    manager.removeAll();
}

TEST(LightTest, SaveRecordRoundTripsAndOtherVersionsAreRefused)
{
    testsupport::TempDir dir;
    LightManager saved;
    LightSource sun;
    sun.setColour(10, 20, 30);
    sun.flags = LightSource::Highlight;
    sun.setPosition(Vector3(1, 2, 3));
    // Positional order is red, green, blue, position, falloff, radius, flags. The values differ
    // from one another so that swapped fields would show after loading.
    LightSource torch(LightSource::Params{200, 150, 100, Vector3(5, 6, 7), 0.25f, 300.0f, LightSource::Animated});
    torch.setFlickerRate(3.0f);
    torch.setFlickerDepth(0.3f);
    torch.setFlickerMode(1);
    torch.setFlickerTint(0.1f);
    torch.setOffset(Vector3(0, 0, 40));
    saved.addFreeLight(&sun, false);
    saved.addFreeLight(&torch, false);
    saved.ambientColour[1] = 33; // as the weather sets it
    saved.setRadiusScales(1.0f, 2.5f);
    saved.setQuality(12);
    // Words no step of the manager changes, which only a record brings.
    saved.highlightEnabled = 0;
    saved.smoothAll = 1;
    saved.reserved[2] = 7;
    const std::string path = dir.file("lights.dat");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(saved.save(out));
    // Closing flushes the buffered bytes, which must be on disk before the file is opened for
    // reading.
    std::fclose(out);

    // Nothing is set on this manager, so the values and lights checked below come from the record.
    LightManager loaded;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(loaded.load(in));
    std::fclose(in);
    EXPECT_EQ(loaded.ambientColour[1], 33);
    EXPECT_EQ(loaded.highlightEnabled, 0);
    EXPECT_EQ(loaded.smoothAll, 1);
    EXPECT_EQ(loaded.radiusScale[1], 2.5f);
    EXPECT_EQ(loaded.reserved[2], 7);
    EXPECT_EQ(loaded.qualityIndex, 12);
    ASSERT_EQ(loaded.ambientList().size(), 1u);
    ASSERT_EQ(loaded.pointList().size(), 1u);
    const LightSource& t = *loaded.pointList().front().light;
    EXPECT_EQ(t.getBaseColour()[0], 200);
    EXPECT_EQ(t.getPosition(), Vector3(5, 6, 7));
    EXPECT_EQ(t.getOffset(), Vector3(0, 0, 40));
    EXPECT_FLOAT_EQ(t.getFalloff(), 0.25f);
    EXPECT_FLOAT_EQ(t.getRadius(), 300.0f);
    EXPECT_FLOAT_EQ(t.getFlickerTint(), 0.1f);
    EXPECT_EQ(t.getFlickerMode(), 1);
    EXPECT_EQ(loaded.ambientList().front().light->flags, LightSource::Highlight);

    // Another version, or a record cut short, fails the load.
    std::string bytes = testsupport::readWholeFile(path);
    // The explicit length 4 keeps the zero bytes; without it the string would end after \x02 and
    // shift the rest of the record. The other two inputs lose the last 3 bytes and everything past
    // byte 30.
    for (const std::string& damaged : {std::string("\x02\0\0\0", 4) + bytes.substr(4), bytes.substr(0, bytes.size() - 3),
                                       bytes.substr(0, 30)}) {
        testsupport::writeWholeFile(path, damaged);
        std::FILE* bad = std::fopen(path.c_str(), "rb");
        EXPECT_FALSE(loaded.load(bad));
        std::fclose(bad);
    }
    // sun and torch are locals declared after the manager and so are destroyed first; the lists
    // must drop them before that.
    saved.removeAll();
}

// At namespace scope so that the terrain hook, a lambda without captures, can write to it.
float terrainScale[3];

TEST(LightTest, NewLightsRelightTheDrawListElementsTheyReach)
{
    WorldView view;
    LightManager manager;
    manager.setView(&view);
    LightItemHooks hooks;
    hooks.terrainColourScale = [](const float scale[3]) { std::copy_n(scale, 3, terrainScale); };
    manager.setItemHooks(hooks);
    // Only the nearest point light may affect an element, which lets the test tell rank apart from
    // reach.
    manager.maxCount = 1;
    auto element = triangleElement();
    view.addToDrawList(element.get());
    Mesh& mesh = *element->root()->mesh();
    auto pending = [&] { return (mesh.flags & Mesh::RelightPending) != 0; };
    // Lighting once clears the pending flag, so a flag seen later can only stem from the light
    // added in between.
    manager.lightElement(*element);
    ASSERT_FALSE(pending());

    LightSource near(LightSource::Params{255, 0, 0, Vector3(0, 0, 20), 0.0f, 200.0f, 0});
    LightSource far(LightSource::Params{0, 255, 0, Vector3(0, 0, 90), 0.0f, 200.0f, 0});
    LightSource out(LightSource::Params{0, 255, 0, Vector3(5000, 0, 0), 0.0f, 200.0f, 0});
    manager.addFreeLight(&near, false);
    EXPECT_TRUE(pending());
    manager.lightElement(*element);
    // At distance 90 this light is well within its radius of 200, so only its rank behind the
    // nearer one at distance 20 keeps the element from being marked.
    manager.addFreeLight(&far, false); // second in distance order, beyond maxCount 1
    EXPECT_FALSE(pending());
    manager.maxCount = 5;
    manager.addFreeLight(&out, false); // within maxCount but out of reach
    EXPECT_FALSE(pending());
    // Radius 0 makes this light unbounded, so neither rank nor distance can exclude it, and adding
    // it also sends a new colour scale to the terrain hook.
    LightSource sky(LightSource::Params{40, 40, 40, Vector3(0, 0, 1), 0.0f, 0.0f, 0});
    manager.addFreeLight(&sky, false);
    EXPECT_TRUE(pending());
    EXPECT_FLOAT_EQ(terrainScale[0], 45.0f); // 40 overhead at full weight + ambient 5
    manager.removeAll();
    // The draw list was given a bare pointer, and the element is destroyed before the view, so it
    // is taken out here.
    view.removeFromDrawList(element.get());
}

TEST(LightTest, ListsKeepTheirOrderAndFalloffIsBounded)
{
    LightManager manager;
    LightSource a, b, c;
    a.setRadius(10.0f);
    b.setRadius(10.0f);
    c.setRadius(0.0f);
    c.setFalloff(-2.0f);
    // A falloff below the lower bound is clamped to -0.9 rather than rejected.
    EXPECT_FLOAT_EQ(c.getFalloff(), -0.9f);
    manager.addFreeLight(&a, false);
    manager.addFreeLight(&b, false);
    manager.addFreeLight(&c, false);
    EXPECT_EQ(manager.ambientList().front().light, &c);
    EXPECT_EQ(manager.pointList().size(), 2u);
    manager.maxCount = 0;
    auto element = triangleElement();
    // Moved and coloured after being added: 5 above corner 0 with radius 10 and full white, this
    // light would plainly change the colour if maxCount 0 let it in.
    b.setPosition(Vector3(0, 0, 5));
    b.setColour(255, 255, 255);
    manager.lightElement(*element);
    EXPECT_EQ(corner(*element, 0), (Colour{5, 5, 10})) << "no point light beyond maxCount";
    manager.removeLight(&a, false);
    EXPECT_EQ(manager.pointList().size(), 1u);
    manager.removeAll();
    EXPECT_TRUE(manager.pointList().empty());
}

} // namespace
