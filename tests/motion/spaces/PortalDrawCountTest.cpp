// The world view drawing models in enclosed spaces through the Direct3D 7 back end, headless, with
// the portal visibility asked before each model: its draw counts say which rooms were drawn.

#include "core/BackgroundLoader.h"
#include "core/window/Framework.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/win/Window.h"
#include "render/D3D7Rasterizer.h"
#include "scene/AppearanceArchive.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/AppearanceWriter.h"
#include "tools/SpaceWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace portaldrawcounttest {

constexpr int Map = 4;
constexpr int Hall = 3;
constexpr int Room = 5;

// A 100-unit cube on its model origin.
std::string cubeAppearance()
{
    AppearanceWriter w;
    w.setBounds(Vector3(), Vector3(50, 50, 50));
    AppearanceWriter::Node root;
    root.nameId = 1;
    root.meshes = {AppearanceWriter::boxMesh(Vector3(), Vector3(50, 50, 50), {255, 255, 255})};
    w.nodes = {root};
    const std::vector<std::uint8_t> bytes = w.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// A doorway in the wall y = wall, x lo..hi, z 0..500.
std::array<Vector3, 4> doorway(float wall, float lo, float hi)
{
    return {Vector3(lo, wall, 0), Vector3(hi, wall, 0), Vector3(hi, wall, 500), Vector3(lo, wall, 500)};
}

// A closed hall (y 0..1000) with a doorway to the outside in its south wall (x 200..400) and one to
// the room north of it (y 1000..2000) at x 600..800; both 1000 wide and high.
class PortalDrawCountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::failureInjection().reset();
        ASSERT_TRUE(BackgroundLoader::startMeshLoader(1 << 20, 100));
        ASSERT_TRUE(BackgroundLoader::startInstanceLoader(100));
        testsupport::ArchiveWriter appearances(2);
        appearances.entry(1, cubeAppearance());
        ASSERT_TRUE(appearances.writeTo(dir.file("sappear.flx")));
        archive = std::make_unique<AppearanceArchive>(dir.file("sappear.flx"));
        ASSERT_TRUE(archive->isOpen());

        EnclosedSpace hall = boxSpace(Map, Vector3(0, 0, 0), Vector3(1000, 1000, 1000));
        hall.flags = EnclosedSpace::flagClosed;
        addPortal(hall, 2, doorway(0, 200, 400), -1);
        addPortal(hall, 3, doorway(1000, 600, 800), Room);
        EnclosedSpace room = boxSpace(Map, Vector3(0, 1000, 0), Vector3(1000, 2000, 1000));
        addPortal(room, 2, doorway(1000, 600, 800), Hall);
        testsupport::ArchiveWriter spaceArchive(EnclosedSpaceSystem::spaceSlots);
        spaceArchive.entry(Hall, spaceEntryString(hall)).entry(Room, spaceEntryString(room));
        ASSERT_TRUE(spaceArchive.writeTo(dir.file("spaces.flx")));
        spaces = std::make_unique<EnclosedSpaceSystem>(dir.file("spaces.flx"), dir.file("treedat.flx"), false, &mode);
        spaces->buildTreeForMap(Map);
        spaces->setRanges(5000.0f, 100000.0f);

        static const win::HWND window = [] {
            win::WNDCLASSA c;
            c.lpszClassName = "PortalDrawCountWindow";
            c.lpfnWndProc = win::defWindowProc;
            win::registerClass(c);
            return win::createWindowEx(0, "PortalDrawCountWindow", "game", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 640,
                                       480, nullptr, nullptr, nullptr, nullptr);
        }();
        previousWindow = ::mainWindow;
        ::mainWindow = window;
        view = std::make_unique<WorldView>();
        ASSERT_TRUE(view->create(2, 0, 0, 640, 480, nullptr, 320, 240, 0, 32));
        view->setFarClipDistance(10000.0f);
        view->setCullThresholds(0.0f, 100000.0f);
        view->setModelVisibility([this](Element& element) { return spaces->isModelVisible(element); });
        view->setCameraMode(0);
    }

    void TearDown() override
    {
        for (auto& e : elements)
            view->removeFromDrawList(e.get());
        view.reset();
        elements.clear();
        ::mainWindow = previousWindow;
        spaces.reset();
        archive.reset();
        BackgroundLoader::stopInstanceLoader();
        BackgroundLoader::stopMeshLoader();
    }

    void cube(const Vector3& at, int space)
    {
        elements.emplace_back(getAppearanceElement(1));
        Element* e = elements.back().get();
        ASSERT_NE(e, nullptr);
        e->setPosition(at);
        e->spaceIndex = space;
        view->addToDrawList(e);
    }

    // One frame from the eye looking north (+y): the spaces' visibility first, as the game does.
    const WorldView::DrawCounts& frameFrom(const Vector3& eye)
    {
        view->setEyePosition(eye);
        spaces->updateForViewer(*view);
        view->clearScreen();
        view->renderFrame();
        view->presentFrame();
        return view->drawCounts();
    }

    int mode = 1;
    testsupport::TempDir dir;
    std::unique_ptr<AppearanceArchive> archive;
    std::unique_ptr<EnclosedSpaceSystem> spaces;
    std::unique_ptr<WorldView> view;
    std::vector<std::unique_ptr<Element>> elements;
    win::HWND previousWindow = nullptr;
};

TEST_F(PortalDrawCountTest, OutsideOnlyWhatTheDoorwaysShowIsDrawn)
{
    cube(Vector3(300, 500, 100), Hall);   // in line with the outer doorway
    cube(Vector3(900, 500, 100), Hall);   // behind the hall's south wall
    cube(Vector3(850, 1500, 100), Room);  // through both doorways
    cube(Vector3(200, 1500, 100), Room);  // behind the walls
    cube(Vector3(100, -300, 100), -1);    // outside, in the open
    const WorldView::DrawCounts& counts = frameFrom(Vector3(100, -600, 100));
    EXPECT_EQ(counts.frustumCulled + counts.sizeCulled, 0);
    EXPECT_EQ(counts.drawn, 3);
    EXPECT_EQ(counts.enclosedHidden, 2);
}

TEST_F(PortalDrawCountTest, InsideTheOtherRoomIsDrawnOnlyThroughItsDoorway)
{
    cube(Vector3(300, 800, 100), Hall);   // the camera's own room is drawn whole
    cube(Vector3(900, 1500, 100), Room);  // seen through the doorway
    cube(Vector3(200, 1500, 100), Room);  // behind the wall between the rooms
    const Vector3 eye(400, 500, 100);
    const WorldView::DrawCounts& counts = frameFrom(eye);
    EXPECT_EQ(spaces->cameraSpace(), Hall);
    EXPECT_EQ(counts.frustumCulled + counts.sizeCulled, 0);
    EXPECT_EQ(counts.drawn, 2);
    EXPECT_EQ(counts.enclosedHidden, 1);

    // Stepping back past the doorway's line of sight hides the room again.
    frameFrom(Vector3(100, 500, 100));
    EXPECT_EQ(view->drawCounts().drawn, 1);
    EXPECT_EQ(view->drawCounts().enclosedHidden, 2);
}

} // namespace portaldrawcounttest
