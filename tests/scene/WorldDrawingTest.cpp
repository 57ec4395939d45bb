// The world view drawing its camera draw list through the Direct3D 7 back end, headless: a cube
// appearance lands on the pixels its projection gives, levels of detail switch at their scaled
// distances, and the size and frustum culls drop what they should.

#include "scene/WorldView.h"

#include "core/BackgroundLoader.h"
#include "core/window/Framework.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Surface.h"
#include "platform/win/Window.h"
#include "render/D3D7FogTable.h"
#include "render/D3D7Rasterizer.h"
#include "render/FrameCounters.h"
#include "scene/AppearanceArchive.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/BitmapManager.h"
#include "scene/PolyListManager.h"
#include "scene/ScreenCapture.h"
#include "scene/ScreenOverlay.h"
#include "core/Canvas.h"
#include "scene/ViewEffect.h"
#include "scene/WaterSurface.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/AppearanceWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int W = 640;
constexpr int H = 480;

// A 20-unit cube centred on its model origin, with a smaller second level beyond 100 units.
std::string cubeAppearance()
{
    AppearanceWriter w;
    w.setBounds(Vector3(), Vector3(10, 10, 10));
    w.lodCount = 2;
    w.lodThresholds = {10000, 0, 0, 0};
    AppearanceWriter::Node root;
    root.nameId = 1;
    root.meshes = {AppearanceWriter::boxMesh(Vector3(), Vector3(10, 10, 10), {255, 255, 255}),
                   AppearanceWriter::boxMesh(Vector3(), Vector3(5, 5, 5), {255, 255, 255})};
    w.nodes = {root};
    const std::vector<std::uint8_t> bytes = w.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// Source over destination at alpha, as the blend states give it.
int blend(int source, int destination, int alpha)
{
    return int(std::lround((source * alpha + destination * (255 - alpha)) / 255.0));
}

class WorldDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::failureInjection().reset();
        ASSERT_TRUE(BackgroundLoader::startMeshLoader(1 << 20, 100));
        ASSERT_TRUE(BackgroundLoader::startInstanceLoader(100));
        testsupport::ArchiveWriter writer(4);
        writer.entry(0, cubeAppearance()).entry(1, cubeAppearance());
        ASSERT_TRUE(writer.writeTo(dir.file("sappear.flx")));
        archive = std::make_unique<AppearanceArchive>(dir.file("sappear.flx"));
        ASSERT_TRUE(archive->isOpen());

        static const win::HWND window = [] {
            win::WNDCLASSA c;
            c.lpszClassName = "WorldDrawingTestWindow";
            c.lpfnWndProc = win::defWindowProc;
            win::registerClass(c);
            return win::createWindowEx(0, "WorldDrawingTestWindow", "game", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                                       W, H, nullptr, nullptr, nullptr, nullptr);
        }();
        previousWindow = ::mainWindow;
        ::mainWindow = window;
        view = std::make_unique<WorldView>();
        ASSERT_TRUE(view->create(2, 0, 0, W, H, nullptr, W / 2, H / 2, 0, 32));
        d3d7 = dynamic_cast<D3D7Rasterizer*>(view->rasterizer());
        ASSERT_NE(d3d7, nullptr);
        if (d3d7->d3dFogTable())
            d3d7->d3dFogTable()->setFogColour(0);
        // Camera at (0, -100, 0) looking north along +y.
        view->setCameraMode(0);
        view->setEyePosition(Vector3(0, -100, 0));
    }
    void TearDown() override
    {
        for (auto& e : elements)
            view->removeFromDrawList(e.get());
        view.reset();
        elements.clear();
        ::mainWindow = previousWindow;
        archive.reset();
        BackgroundLoader::stopInstanceLoader();
        BackgroundLoader::stopMeshLoader();
        gfx::failureInjection().reset();
    }

    Element* addCube(const Vector3& centre)
    {
        elements.emplace_back(getAppearanceElement(1));
        Element* e = elements.back().get();
        EXPECT_NE(e, nullptr);
        e->setPosition(centre);
        view->addToDrawList(e);
        return e;
    }

    void frame()
    {
        view->clearScreen();
        view->renderFrame();
        view->presentFrame();
    }

    // Red, green and blue of a shown pixel.
    std::array<int, 3> pixel(int px, int py)
    {
        gfx::Surface* s = d3d7->primarySurface();
        gfx::SurfaceDesc desc;
        EXPECT_EQ(s->lock(nullptr, &desc, gfx::kLockReadOnly | gfx::kLockWait, nullptr), gfx::kOk);
        std::uint32_t v;
        std::memcpy(&v, static_cast<const std::uint8_t*>(desc.surface) + py * desc.pitch + px * 4, 4);
        s->unlock(nullptr);
        const auto& f = desc.pixelFormat;
        auto ch = [&](std::uint32_t mask) { return int((v & mask) >> std::countr_zero(mask)); };
        return {ch(f.redMask), ch(f.greenMask), ch(f.blueMask)};
    }

    testsupport::TempDir dir;
    std::unique_ptr<AppearanceArchive> archive;
    std::unique_ptr<WorldView> view;
    D3D7Rasterizer* d3d7 = nullptr;
    std::vector<std::unique_ptr<Element>> elements;
    win::HWND previousWindow = nullptr;
};

// The shown picture grabbed for a save thumbnail: 5-6-5 pixels of the drawn frame, the white cube
// in the middle on black.
TEST_F(WorldDrawingTest, AGrabbedFrameHoldsTheShownPicture)
{
    addCube(Vector3());
    frame();
    ASSERT_TRUE(view->grabFrame());
    const GrabbedFrame* grabbed = view->grabbedFrame();
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->flags, GrabbedFrame::Flag16Bit);
    ASSERT_EQ(grabbed->width, W);
    ASSERT_EQ(grabbed->height, H);
    ASSERT_EQ(grabbed->pixels16.size(), std::size_t(W) * H);
    for (const auto& [x, y] : {std::pair{W / 2, H / 2}, std::pair{10, 10}, std::pair{W - 5, H - 5}}) {
        const std::array<int, 3> shown = pixel(x, y);
        const auto expected = std::uint16_t((shown[0] >> 3) << 11 | (shown[1] >> 2) << 5 | (shown[2] >> 3));
        EXPECT_EQ(grabbed->pixels16[std::size_t(y) * W + x], expected) << x << "," << y;
    }
    EXPECT_EQ(grabbed->pixels16[std::size_t(H / 2) * W + W / 2], 0xFFFF);
}

TEST_F(WorldDrawingTest, CubeLandsOnThePixelsItsProjectionGives)
{
    addCube(Vector3());
    frameCounters = {};
    frame();
    EXPECT_EQ(view->drawCounts().drawn, 1);
    EXPECT_EQ(view->rasterView().worldToCamera * Vector3(), Vector3(0, 100, 0));

    // The front face (y = -10) is 90 units deep; its edge x = 10 lands at focal x 10 / 90 + 320.
    const float focal = view->focalX();
    const float edgeX = focal * 10.0f / 90.0f + 320.0f;
    const float edgeY = 240.0f - focal * 10.0f / 90.0f;
    int px = 0, py = 0;
    view->projectPoint(Vector3(10, -10, 10), px, py);
    EXPECT_EQ(px, int(edgeX));
    EXPECT_EQ(py, int(edgeY));

    const std::array<int, 3> white{255, 255, 255}, black{0, 0, 0};
    EXPECT_EQ(pixel(320, 240), white);
    EXPECT_EQ(pixel(int(edgeX) - 2, 240), white);
    EXPECT_EQ(pixel(int(edgeX) + 2, 240), black);
    EXPECT_EQ(pixel(320, int(edgeY) + 2), white);
    EXPECT_EQ(pixel(320, int(edgeY) - 2), black);
    EXPECT_EQ(pixel(640 - int(edgeX) + 2, int(480 - edgeY) - 2), white);
    EXPECT_EQ(pixel(10, 10), black);
    // The cube lies inside the guard band: the back end takes the whole mesh, submitting only the
    // faces toward the eye (the back, top, bottom and sides are turned away).
    EXPECT_EQ(frameCounters.directTriangles, 12u);
    EXPECT_EQ(frameCounters.turnedAway, 10u);
    EXPECT_EQ(view->drawCounts().triangles, 0);

    // Across the near distance the pipeline takes it and clips: the front face, 10 deep, lies
    // before a near distance of 15 and is cut away.
    view->setEyePosition(Vector3(0, -20, 0));
    view->setNearClipDistance(15.0f);
    frameCounters = {};
    frame();
    EXPECT_EQ(frameCounters.directTriangles, 0u);
    EXPECT_EQ(view->drawCounts().triangles, 12);
    EXPECT_EQ(view->drawCounts().backFaces, 10);
    EXPECT_EQ(pixel(320, 240), black);
    view->setNearClipDistance(5.0f);
    frame();
    EXPECT_EQ(pixel(320, 240), white);
}

TEST_F(WorldDrawingTest, LevelOfDetailSwitchesAtTheScaledSquaredDistance)
{
    Element* cube = addCube(Vector3());
    const struct {
        float distance, height, lodScale;
        int level;
    } cases[] = {
        {100, 0, 1, 0}, {101, 0, 1, 1}, {100, 60, 1, 0}, // height is ignored
        {200, 0, 2, 0}, {203, 0, 2, 1},                  // LODScale 2 doubles the distance
    };
    for (const auto& c : cases) {
        view->setLevelOfDetailOptions(c.lodScale, true, true);
        cube->setPosition(Vector3(0, c.distance - 100.0f, c.height));
        frame();
        EXPECT_EQ(cube->levelOfDetail(), c.level) << c.distance << " " << c.lodScale;
    }
    // Measured from the avatar when one stands somewhere.
    view->setLevelOfDetailOptions(1, true, true);
    cube->setPosition(Vector3(0, 0, 0));
    view->setAvatarPosition([](Vector3& p) {
        p = Vector3(0, 200, 0);
        return true;
    });
    frame();
    EXPECT_EQ(cube->levelOfDetail(), 1);
    view->setLevelOfDetailOptions(1, false, true);
    frame();
    EXPECT_EQ(cube->levelOfDetail(), 0);
}

TEST_F(WorldDrawingTest, SizeAndFrustumCullsDropWhatTheyShould)
{
    view->setFarClipDistance(5000);
    view->setMiddleClipDistance(3000);
    const struct {
        Vector3 position;
        float radius;
        std::uint32_t flags;
        bool drawn;
    } cases[] = {
        {Vector3(0, 1900, 0), 10, 0, false},                     // 10 x 500 / 2000 < 60
        {Vector3(0, 900, 0), 10, 0, true},                       // at 1000: not size-culled
        {Vector3(0, 1900, 0), 500, 0, true},                     // 500 and more never
        {Vector3(0, 1900, 0), 10, Element::FlagNoSizeCull, true},
        {Vector3(0, -300, 0), 100, Element::FlagNoSizeCull, false},  // behind the eye
        {Vector3(2000, 400, 0), 100, 0, false},                       // far to the right
        {Vector3(0, 3300, 0), 600, 0, true},                          // straddles the middle clip
        {Vector3(0, 3800, 0), 600, 0, false},                         // beyond it
        {Vector3(0, 3800, 0), 600, Element::FlagDrawnFirst, true},    // water: the far clip counts
        {Vector3(0, 5800, 0), 600, Element::FlagDrawnFirst, false},
        {Vector3(0, 100, 0), 100, Element::FlagHidden, false},
    };
    for (const auto& c : cases) {
        Element* e = addCube(c.position);
        e->radius = c.radius;
        e->flags |= c.flags;
        frame();
        EXPECT_EQ(view->drawCounts().drawn, c.drawn ? 1 : 0) << c.position.y << " r " << c.radius;
        EXPECT_EQ((e->flags & Element::FlagOffScreen) != 0, !c.drawn);
        view->removeFromDrawList(e);
    }
}

} // namespace

namespace {

TEST_F(WorldDrawingTest, GhostsTakeTheirAlphaFromTheirItem)
{
    Element* ghost = addCube(Vector3());
    ghost->flags |= Element::FlagGhost;
    const struct {
        bool hasItem;
        int property, translucency;
        int alpha; // 0: not drawn
    } cases[] = {{false, 0, 0, 75}, {true, 256, 0, 0}, {true, 100, 0, 156}, {true, 0, 80, 176}, {true, 0, 0, 75}};
    for (const auto& c : cases) {
        view->setGhostHook([&](const Element&, int& property, int& translucency) {
            property = c.property;
            translucency = c.translucency;
            return c.hasItem;
        });
        ghost->setAlpha(255);
        frame();
        EXPECT_EQ(view->drawCounts().drawn, c.alpha ? 1 : 0) << c.property;
        if (c.alpha)
            EXPECT_EQ(ghost->getAlpha(), c.alpha) << c.property;
        else
            EXPECT_TRUE(ghost->flags & Element::FlagOffScreen);
    }
}

} // namespace

namespace {

// Counts its updates and finishes after the given number.
class CountingEffect : public ViewEffect {
public:
    CountingEffect(int life, std::vector<int>& log, int id, int& deleted) : life(life), log(log), id(id), deleted(deleted) {}
    ~CountingEffect() override { ++deleted; }
    void update() override { ++updates; }
    void draw(Rasterizer&) override { log.push_back(id); }
    bool isFinished() const override { return updates >= life; }
    int life;
    std::vector<int>& log;
    int id;
    int& deleted;
    int updates = 0;
};

TEST_F(WorldDrawingTest, EffectsRunNewestFirstUntilTheyFinish)
{
    std::vector<int> log;
    int deleted = 0;
    auto* kept = new CountingEffect(100, log, 1, deleted);
    view->addEffect(kept);
    view->addEffect(new CountingEffect(2, log, 2, deleted));
    view->addEffect(nullptr);
    frame();
    frame();
    frame();
    EXPECT_EQ(log, (std::vector<int>{2, 1, 2, 1, 1}));
    EXPECT_EQ(deleted, 1);
    view->removeEffect(kept);
    EXPECT_TRUE(view->effects().empty());
    EXPECT_EQ(deleted, 1);
    delete kept;
}

} // namespace

namespace {

// Water at a fixed height with a wave table of index / 4096, remembering the entries read.
class FlatWater : public WaterSurface {
public:
    float waterHeight(float, float) const override { return height; }
    float waveAmplitude(float, float) const override { return 2.0f; }
    float wave(int index) const override
    {
        read.push_back(index);
        return float(index) / 4096.0f;
    }
    float phaseX() const override { return 0.5f; }
    float phaseY() const override { return 0.25f; }
    float clock() const override { return 0.0f; }
    float height = 0.0f;
    mutable std::vector<int> read;
};

TEST_F(WorldDrawingTest, WaterTrianglesMoveOntoTheSurfaceAndThoseAboveItAreSkipped)
{
    FlatWater water;
    view->setWaterSurface(&water);
    Element* pond = addCube(Vector3(0, 300, 0));
    pond->flags |= Element::FlagDrawnFirst;
    pond->lodCount = 1;
    // The cube's record made a water mesh: terrain and water flags.
    Mesh* mesh = pond->root()->mesh();
    ASSERT_NE(mesh, nullptr);
    const_cast<MeshRecord&>(mesh->record()).flags |= 0x100 | 0x200;
    const struct {
        float height;
        std::uint32_t marker;
        int drawn;
    } cases[] = {
        {0, 0, 10},        // the two top triangles lie wholly above
        {-20, 0, 0},       // every corner above
        {-20, 0x1000, 12}, // the marker draws them all
        {20, 0, 12},
    };
    for (const auto& c : cases) {
        water.height = c.height;
        const_cast<MeshRecord&>(mesh->record()).flags = (mesh->record().flags & ~0x1000u) | c.marker;
        frame();
        EXPECT_EQ(view->drawCounts().waterTriangles, c.drawn) << c.height;
    }
    // A corner at (-10, 290) reads entry ((-10 / 128 + 0.5) x 8) & 63 + ((290 / 128 + 0.25) x 8 & 63) x 64.
    const int ix = int((-10 / 128 + 0.5f) * 8) & 63;
    const int iy = int((290 / 128 + 0.25f) * 8) & 63;
    EXPECT_NE(std::find(water.read.begin(), water.read.end(), ix + iy * 64), water.read.end());
    view->setWaterSurface(nullptr);
}

} // namespace

namespace {

TEST_F(WorldDrawingTest, AnimationSwitchesOncePerEntryAndExitAndEnclosedSpacesHide)
{
    Element* cube = addCube(Vector3());
    std::vector<bool> switches;
    view->setAnimationSwitch([&](Element&, bool on) { switches.push_back(on); });
    bool enclosedVisible = true;
    view->setModelVisibility([&](Element&) { return enclosedVisible; });
    frame(); // new elements start off-screen: switched on
    frame();
    cube->setPosition(Vector3(0, -500, 0)); // behind the eye
    frame();
    frame();
    cube->setPosition(Vector3());
    frame();
    enclosedVisible = false;
    frame();
    EXPECT_EQ(view->drawCounts().enclosedHidden, 1);
    EXPECT_EQ(switches, (std::vector<bool>{true, false, true, false}));
}

// An element coming on screen is brought up to date by the animation switch, whose markers run game
// code: a blow may kill a character and take its shadow (the next element) away, or the element
// itself may go. The walk goes on past what went and draws what is left.
TEST_F(WorldDrawingTest, AnElementTheAnimationSwitchDestroysIsNeverVisitedAgain)
{
    const struct {
        const char* name;
        std::size_t victim;
    } cases[] = {{"the element switched on", 0}, {"the element after it", 1}};
    for (const auto& c : cases) {
        elements.clear();
        const Element* first = addCube(Vector3());
        addCube(Vector3());
        bool destroyed = false;
        view->setAnimationSwitch([&](Element& element, bool on) {
            if (on && &element == first && !destroyed) {
                destroyed = true;
                elements[c.victim].reset();
            }
        });
        frame();
        EXPECT_TRUE(destroyed) << c.name;
        EXPECT_EQ(view->drawCounts().drawn, 1) << c.name;
        EXPECT_EQ(view->drawCounts().visited, 2 - static_cast<int>(c.victim)) << c.name;
    }
    view->setAnimationSwitch(nullptr);
}

} // namespace

namespace {

// The bounding circle of an element, and a sphere outline drawn by the game's debug drawing (the
// strike zones), face the camera.
TEST_F(WorldDrawingTest, BoundingCircleIsDrawnFacingTheCamera)
{
    Element* cube = addCube(Vector3());
    const float sphereRadius = cube->radius * 1.5f;
    const struct {
        bool bounding;
        float radius;
        std::array<int, 3> colour;
    } cases[] = {{true, cube->radius, {0x00, 0x88, 0xFF}}, {false, sphereRadius, {0xFF, 0x00, 0xFF}}};
    for (const auto& c : cases) {
        view->debugBoundingCircles = c.bounding;
        if (!c.bounding)
            view->setDebugDrawing([&](Rasterizer&) { view->drawFacingCircle(Vector3(), sphereRadius, 0xFFFF00FFu); });
        frame();
        view->debugBoundingCircles = false;
        view->setDebugDrawing(nullptr);
        // The ring's right-hand side runs through x = 320 + focal x radius / 100 at the centre row.
        const int x = int(320.0f + view->focalX() * c.radius / 100.0f);
        int hits = 0;
        for (int px = x - 3; px <= x + 3; ++px)
            hits += pixel(px, 236) == c.colour;
        EXPECT_GE(hits, 1) << c.radius;
        EXPECT_EQ(pixel(x + 12, 236), (std::array<int, 3>{0, 0, 0})) << c.radius;
    }
}

} // namespace

namespace {

TEST_F(WorldDrawingTest, StillSceneDrawsOnlyItsOwnElementsUnderItsOwnLights)
{
    Element* world = addCube(Vector3());
    elements.emplace_back(getAppearanceElement(1));
    Element* book = elements.back().get();
    book->setPosition(Vector3(0, 50, 0));
    view->setModelVisibility([](Element&) { return false; }); // the enclosed space hides everything
    LightManager* global = ::lightManager;

    view->addToStillScene(book);
    view->addToStillScene(book);
    EXPECT_EQ(view->stillSceneList().head(), book);
    view->enterStillScene();
    ASSERT_TRUE(view->inStillScene());
    ASSERT_NE(::lightManager, nullptr);
    EXPECT_NE(::lightManager, global);
    EXPECT_EQ(::lightManager->ambientColour[0], 74);
    frame();
    EXPECT_EQ(view->drawCounts().visited, 1);
    EXPECT_EQ(view->drawCounts().drawn, 1);
    EXPECT_TRUE(world->flags & Element::FlagOffScreen);

    view->leaveStillScene();
    EXPECT_EQ(::lightManager, global);
    view->removeFromStillScene(book);
    EXPECT_FALSE(book->flags & Element::FlagInDrawList);
    frame();
    EXPECT_EQ(view->drawCounts().visited, 1);
    EXPECT_EQ(view->drawCounts().enclosedHidden, 1);
}

// The interface's canvases reach the screen through the poly lists the world view draws over the
// world each frame.
// The game's debug primitives are drawn once a frame over the world, through the view's rasterizer.
TEST_F(WorldDrawingTest, DebugDrawingRunsOncePerFrameOverTheWorld)
{
    addCube(Vector3(0, 0, 0));
    int calls = 0;
    view->setDebugDrawing([&](Rasterizer& rasterizer) {
        ++calls;
        EXPECT_EQ(&rasterizer, view->rasterizer());
        rasterizer.drawLineWorld(Vector3(-5, -20, 0), Vector3(5, -20, 0), 0xFFFF0000u);
    });
    frame();
    view->setDebugDrawing(nullptr);
    EXPECT_EQ(calls, 1);
    // The line lies in front of the cube across the centre row.
    int red = 0;
    for (int py = H / 2 - 6; py <= H / 2 + 6; ++py)
        red += pixel(W / 2, py) == std::array<int, 3>{0xFF, 0, 0};
    EXPECT_GE(red, 1);
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(pixel(W / 2, H / 2), (std::array<int, 3>{0xFF, 0, 0}));
}

TEST_F(WorldDrawingTest, PolyListsDrawOverTheWorldEachFrame)
{
    BitmapManager bitmaps{"", ""};
    currentBitmapManager = &bitmaps;
    view->rasterizer()->setBitmapSource(&bitmaps);
    d3d7->setTextureBitmaps(&bitmaps);
    {
        PolyListManager lists;
        Canvas canvas;
        ASSERT_TRUE(canvas.create(40, 20, 8, nullptr, 1));
        std::memset(canvas.pixels, 200, 40 * 20);
        lists.getPolyList(&canvas, 100.0f, 50.0f, 1);
        addCube(Vector3(0, 200, 0));
        frame();
        EXPECT_NEAR(pixel(120, 60)[1], 200, 8) << "the canvas, over the world";
        EXPECT_NE(pixel(W / 2, H / 2), (std::array<int, 3>{0, 0, 0})) << "the world is still drawn";
        lists.destroyPolyList(&canvas);
    }
    view->rasterizer()->setBitmapSource(nullptr);
    d3d7->setTextureBitmaps(nullptr);
    currentBitmapManager = nullptr;
}

// Entering the still scene freezes the drawn frame, overlays included, as the first poly list of
// layer 0; the scene's frames show it behind the scene's own elements until it is left.
TEST_F(WorldDrawingTest, StillSceneShowsTheFrameFrozenAsItWasEntered)
{
    BitmapManager bitmaps{"", ""};
    currentBitmapManager = &bitmaps;
    view->rasterizer()->setBitmapSource(&bitmaps);
    d3d7->setTextureBitmaps(&bitmaps);
    {
        PolyListManager lists;
        Canvas gump;
        ASSERT_TRUE(gump.create(32, 32, 8, nullptr, 1));
        lists.getPolyList(&gump, 0.0f, 0.0f, 0);
        addCube(Vector3());
        // A half-transparent blue overlay over the whole view.
        ScreenOverlay& tint = view->overlay(2);
        tint.setColour(0x0000FF);
        tint.setAlpha(128);
        tint.setVisible(true);
        frame();
        const std::array<int, 3> tinted{0, 0, blend(255, 0, 128)};
        const std::array<int, 3> tintedWhite{blend(0, 255, 128), blend(0, 255, 128), 255};
        EXPECT_EQ(pixel(600, 20), tinted);
        EXPECT_EQ(pixel(W / 2, H / 2), tintedWhite);

        view->enterStillScene();
        ASSERT_NE(view->stillCanvas(), nullptr);
        int width = 0, height = 0;
        ASSERT_TRUE(ScreenCapture::size(view->stillPicture(), width, height));
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        // First in layer 0, opaque, ahead of the gump's list.
        ASSERT_EQ(lists.polyLists(0).size(), 2u);
        EXPECT_EQ(lists.polyLists(0)[0].canvas, view->stillCanvas());
        EXPECT_TRUE(lists.polyLists(0)[0].flags & PolyListManager::OpaqueTiles);
        // The canvas holds the frame as 5-6-5.
        const auto* frozen = reinterpret_cast<const std::uint16_t*>(view->stillCanvas()->pixels);
        EXPECT_EQ(frozen[(H / 2) * W + W / 2], ((tintedWhite[0] >> 3) << 11) | ((tintedWhite[1] >> 2) << 5) | (255 >> 3));

        // Moving the camera away changes nothing in the frozen picture; the overlay is hidden
        // so only the picture shows.
        tint.setVisible(false);
        view->setEyePosition(Vector3(0, 100, 0));
        frame();
        EXPECT_NEAR(pixel(W / 2, H / 2)[0], tintedWhite[0], 8);
        EXPECT_NEAR(pixel(W / 2, H / 2)[2], 255, 8);
        EXPECT_NEAR(pixel(600, 20)[2], tinted[2], 8);

        view->leaveStillScene();
        EXPECT_EQ(view->stillCanvas(), nullptr);
        EXPECT_TRUE(view->stillPicture().empty());
        ASSERT_EQ(lists.polyLists(0).size(), 1u);
        EXPECT_EQ(lists.polyLists(0)[0].canvas, &gump);
        lists.destroyPolyList(&gump);
    }
    view->rasterizer()->setBitmapSource(nullptr);
    d3d7->setTextureBitmaps(nullptr);
    currentBitmapManager = nullptr;
}

TEST(ScreenCaptureTest, ReducesToSixHundredFortyByFourHundredEightyChannelByChannel)
{
    const struct {
        int width, height;
    } sizes[] = {{1280, 960}, {1920, 1080}, {800, 600}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        std::vector<std::uint8_t> picture = ScreenCapture::make(size.width, size.height);
        // Columns alternate full red and full green; each row's first pixel is blue instead.
        for (int y = 0; y < size.height; ++y) {
            std::uint8_t* row = ScreenCapture::row(picture, y);
            for (int x = 0; x < size.width; ++x) {
                const std::uint16_t p = x == 0 ? 0x001F : (x % 2 ? 0x07E0 : 0xF800);
                row[2 * x] = std::uint8_t(p);
                row[2 * x + 1] = std::uint8_t(p >> 8);
            }
        }
        const std::vector<std::uint8_t> reduced = ScreenCapture::reduce(picture);
        int width = 0, height = 0;
        ASSERT_TRUE(ScreenCapture::size(reduced, width, height));
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        EXPECT_EQ(reduced.size(), 24u + 2 * 480 * (640 + 2) + 20);
        // Sources per target column: the sums of each channel divided by the count, masked.
        for (int y : {0, 239, 479}) {
            const std::uint8_t* row = ScreenCapture::row(reduced, y);
            const auto at = [&](int x) { return std::uint16_t(row[2 * x] | row[2 * x + 1] << 8); };
            // Column 1 takes source columns from ceil(w / 640) up to the next column's start.
            const int first = (size.width + 639) / 640;
            const int end = (2 * size.width + 639) / 640;
            std::uint32_t red = 0, green = 0;
            for (int x = first; x < end; ++x)
                (x % 2 ? green : red) += x % 2 ? 0x07E0 : 0xF800;
            const std::uint32_t n = std::uint32_t(end - first);
            EXPECT_EQ(at(1), ((red / n) & 0xF800) | ((green / n) & 0x07E0));
            EXPECT_NE(at(0) & 0x001F, 0);
        }
    }
    // Bytes that are not a picture reduce to nothing.
    std::vector<std::uint8_t> cut = ScreenCapture::make(1280, 960);
    cut.resize(cut.size() - 1);
    EXPECT_TRUE(ScreenCapture::reduce(cut).empty());
}

} // namespace
