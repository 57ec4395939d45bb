/*
 * Drives WorldView without a game round it: a test sets screen size, angles, distances or a
 * target, then reads back the projection, eye, frustum corners, draw list or saved bytes and
 * compares them with values worked out by hand. The setters store the camera state, and the eye of
 * an orbiting camera is settled by rebuildCamera or by reading a frustum corner. FlatGround stands
 * in for the terrain, and an element's flags and list pointer show whether a view holds it. The
 * Glide test shares one global hardware object, so it resets that object before and after use.
 */
#include "scene/WorldView.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Glide.h"
#include "render/GlideEntryPoints.h"
#include "render/GlideRasterizer.h"
#include "scene/DrawListIterator.h"
#include "scene/Element.h"

namespace {

// The value is pi/4 radians, 45 degrees, so the tests write 2 times it for a yaw of 90 degrees and
// 4 times it for a half turn.
constexpr float quarterTurn = 0.7853982f;

// The tolerance is absolute and applies to x, y and z separately. Half a unit suits corners
// thousands of units away; passing 0 demands exactly equal components, which the tests use to show
// that a position was not touched.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 0.5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A map 4096 units square, 300 units high everywhere, that wraps when asked.
class FlatGround : public ViewGround {
public:
    // Records the point it was asked about, so a test can see how the view turned its float
    // coordinates into whole ones. The method is const, hence the mutable fields.
    bool groundHeight(int x, int y, float& height) const override
    {
        lastX = x;
        lastY = y;
        height = 300.0f;
        return true;
    }
    // Writes the extent even when it returns false; the return value alone says whether the map
    // wraps.
    bool wrapExtent(float& width, float& height) const override
    {
        width = height = 4096.0f;
        return wraps;
    }
    bool wraps = false;
    mutable int lastX = 0;
    mutable int lastY = 0;
};

TEST(WorldViewTest, ScreenSizeAndFieldOfViewSetTheProjection)
{
    WorldView view;
    view.setScreenSize(640, 480, 16);
    // The view starts with a horizontal angle of 60 degrees: 320 / tan(30 degrees) = 554.26. The
    // vertical angle follows from the same focal length: 2 * atan(240 / 554.26) = 46.83 degrees.
    EXPECT_NEAR(view.focalX(), 554.26f, 0.01f);
    EXPECT_NEAR(view.focalY(), 554.26f, 0.01f);
    EXPECT_NEAR(view.fovY(), 46.83f, 0.01f);
    EXPECT_EQ(view.scaleX(), 1.0f);

    // Angles are held between 20 and 160 degrees, and NaN ends at the lower limit. The 90 degree
    // row has to stay last, because the focal length check after the loop relies on it.
    const struct {
        float asked, kept;
    } angles[] = {{10.0f, 20.0f}, {200.0f, 160.0f}, {NAN, 20.0f}, {90.0f, 90.0f}};
    for (const auto& a : angles) {
        view.setFieldOfView(a.asked);
        EXPECT_EQ(view.fovX(), a.kept) << a.asked;
    }
    view.setScreenSize(1280, 960, 16);
    // The scale is relative to a 640 x 480 screen: 1280 / 640 = 2 and 960 / 480 = 2.
    EXPECT_FLOAT_EQ(view.scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view.scaleY(), 2.0f);
    EXPECT_NEAR(view.focalX(), 640.0f, 0.01f) << "90 degrees across 1280 pixels";

    // Clip distances have a floor of 1, so 0.5 and -3 both become 1. The far plane's d is read
    // with no rebuild in between and must already hold the new distance.
    view.setNearClipDistance(0.5f);
    view.setFarClipDistance(-3.0f);
    EXPECT_EQ(view.nearClip(), 1.0f);
    EXPECT_EQ(view.farClip(), 1.0f);
    EXPECT_EQ(view.frustumPlane(WorldView::Far).d, 1.0f);
    // NaN compares false with everything, so a plain lower-limit test could let it through;
    // infinity passes such a test too. Both must read back as 1.
    for (float bad : {NAN, INFINITY}) {
        view.setMiddleClipDistance(bad);
        EXPECT_EQ(view.middleClip(), 1.0f) << bad;
    }
}

TEST(WorldViewTest, FarCornersSpanTheFieldOfViewAtTheFarDistance)
{
    WorldView view;
    view.setScreenSize(640, 480, 16);
    view.setFarClipDistance(5000.0f);
    view.setEyePosition(Vector3(100.0f, 200.0f, 50.0f));
    // Looking north (+y): the far plane lies 5000 ahead, half as wide as tan(30 degrees) allows.
    const float c = 5000.0f * std::tan(30.0f * 0.017453292f);
    // Half the screen height over the focal length gives the slope of the top plane: 240 / 554.256
    // = 0.433, so d is about 2165 at 5000 units. The matching half width c is about 2887.
    const float d = 5000.0f * 240.0f / 554.256f;
    // Corners run upper left, upper right, lower right, lower left as seen from the eye; index 4
    // is the eye itself.
    expectNear(view.getFrustumCorner(0), Vector3(100.0f - c, 5200.0f, 50.0f + d));
    expectNear(view.getFrustumCorner(1), Vector3(100.0f + c, 5200.0f, 50.0f + d));
    expectNear(view.getFrustumCorner(2), Vector3(100.0f + c, 5200.0f, 50.0f - d));
    expectNear(view.getFrustumCorner(3), Vector3(100.0f - c, 5200.0f, 50.0f - d));
    expectNear(view.getFrustumCorner(4), Vector3(100.0f, 200.0f, 50.0f), 0.0f);
    // An index outside the corner range yields the eye instead of reading past the corners.
    expectNear(view.getFrustumCorner(-1), view.eye(), 0.0f);

    // A quarter turn of yaw looks west; the corners follow at once.
    view.setYaw(2.0f * quarterTurn);
    // Facing -x puts the viewer's right at +y, so the upper right corner moves 5000 along -x and c
    // along +y.
    expectNear(view.getFrustumCorner(1), Vector3(100.0f - 5000.0f, 200.0f + c, 50.0f + d));
    // A fifth of the far distance gives a fifth of the offsets, with the direction unchanged. This
    // too takes effect without an explicit rebuild.
    view.setFarClipDistance(1000.0f);
    expectNear(view.getFrustumCorner(1), Vector3(100.0f - 1000.0f, 200.0f + c / 5.0f, 50.0f + d / 5.0f));
}

TEST(WorldViewTest, OrbitCameraKeepsTheEyeBehindItsTarget)
{
    WorldView view;
    // In mode 2 the eye is derived from target, distance and angles, so these are set first and
    // rebuildCamera then places the eye.
    view.setCameraMode(2);
    view.setPitch(-quarterTurn);
    view.setCameraDistance(2000);
    view.setCameraTarget(1000.0f, 1000.0f, 0.0f);
    view.rebuildCamera();
    // Pitched down 45 degrees, the distance of 2000 splits equally into a horizontal and a
    // vertical part of 2000 * 0.7071 = 1414.2. The eye therefore stands at (1000, -414.2, 1414.2).
    const float back = 2000.0f * std::sqrt(0.5f);
    expectNear(view.forward(), Vector3(0.0f, std::sqrt(0.5f), -std::sqrt(0.5f)), 1e-4f);
    expectNear(view.eye(), Vector3(1000.0f, 1000.0f - back, back));

    // Turning moves the eye round the target at the next rebuild.
    view.setYaw(4.0f * quarterTurn);
    // No rebuildCamera call precedes this read: asking for a corner brings the camera up to date
    // by itself. After the half turn the eye is on the other side, at y = 1000 + 1414.2.
    expectNear(view.getFrustumCorner(4), Vector3(1000.0f, 1000.0f + back, back));

    // Mode 1 places the eye when the target is set, and leaves it when the view turns.
    view.setCameraMode(1);
    view.setCameraTarget(0.0f, 0.0f, 0.0f);
    // Held as a copy, so the later comparison is with the old position and not with whatever the
    // view holds by then. The yaw is still a half turn here, which puts the eye at +y.
    const Vector3 placed = view.eye();
    expectNear(placed, Vector3(0.0f, back, back));
    view.setYaw(0.0f);
    view.rebuildCamera();
    expectNear(view.eye(), placed, 0.0f);
}

TEST(WorldViewTest, TargetBelowTheWorldStandsOnTheGroundAndWrapsOnWrappingMaps)
{
    WorldView view;
    view.setCameraMode(0);
    // A height below -1024 asks for the ground height. Without a ground set there is nothing to
    // ask, and -1025 is kept as given.
    view.setCameraTarget(10.6f, 20.4f, -1025.0f);
    EXPECT_EQ(view.target().z, -1025.0f) << "no game, no ground";

    FlatGround ground;
    view.setGround(&ground);
    view.setCameraTarget(10.6f, 20.4f, -1025.0f);
    EXPECT_EQ(view.target().z, 300.0f);
    // Coordinates are rounded to the nearest whole unit before the ground is asked: 10.6 becomes
    // 11 and 20.4 becomes 20. Truncation would give 10 for the first.
    EXPECT_EQ(ground.lastX, 11);
    EXPECT_EQ(ground.lastY, 20);
    // The limit itself still counts as a real height: -1024 is kept although a ground is now
    // available.
    view.setCameraTarget(10.0f, 20.0f, -1024.0f);
    EXPECT_EQ(view.target().z, -1024.0f);
    // Components are judged one by one: x and y keep their former 10 and 20, while the valid
    // height 5 is taken.
    view.setCameraTarget(NAN, INFINITY, 5.0f);
    EXPECT_EQ(view.target(), Vector3(10.0f, 20.0f, 5.0f)) << "coordinates that are not numbers are not taken";

    ground.wraps = true;
    // Whole extents of 4096 are added or taken away until the value lies in 0 to 4096, both ends
    // included. So -10 becomes 4086, 4096 stays, 4097 becomes 1, and 20000 - 4 * 4096 = 3616.
    const struct {
        float x, wrapped;
    } cases[] = {{-10.0f, 4086.0f}, {4096.0f, 4096.0f}, {4097.0f, 1.0f}, {-8192.0f, 0.0f}, {20000.0f, 3616.0f}};
    for (const auto& c : cases) {
        view.setCameraTarget(c.x, c.x, 0.0f);
        EXPECT_EQ(view.target().x, c.wrapped) << c.x;
        EXPECT_EQ(view.target().y, c.wrapped) << c.x;
    }
}

// Follows the list's own links from the head to null and returns the elements in drawing order, so
// one comparison checks order, membership and duplicates together.
std::vector<const Element*> listed(const WorldView& view)
{
    std::vector<const Element*> elements;
    for (const DList* node = view.cameraDrawList().head(); node; node = node->next())
        elements.push_back(static_cast<const Element*>(node));
    return elements;
}

TEST(WorldViewTest, DrawListPutsWaterFirstAndSurvivesItsElementsGoing)
{
    // These live outside the inner scope so that they outlast the view, and the checks at the end
    // can see what its destructor did to elements that were still listed.
    Element land1, land2, water;
    // The flag must be set before the element is added, because it decides at that moment whether
    // the element goes to the front.
    water.flags = Element::FlagDrawnFirst;
    auto doomed = std::make_unique<Element>();
    {
        WorldView view;
        view.addToDrawList(&land1);
        view.addToDrawList(doomed.get());
        view.addToDrawList(&water);
        view.addToDrawList(&land2);
        view.addToDrawList(&land1); // already listed: stays where it is
        view.addToDrawList(nullptr);
        // Water was added third yet stands first; the others keep the order in which they were
        // added. The repeated land1 and the null pointer left no trace.
        EXPECT_EQ(listed(view), (std::vector<const Element*>{&water, &land1, doomed.get(), &land2}));
        EXPECT_TRUE(land1.flags & Element::FlagInDrawList);

        // An element deleted while listed leaves the list whole.
        doomed.reset();
        EXPECT_EQ(listed(view), (std::vector<const Element*>{&water, &land1, &land2}));

        Element stranger;
        WorldView other;
        other.addToDrawList(&stranger);
        // Removal must check which list holds the element. Unlinking it regardless would take it
        // out of the other view's list, whose count has to stay 1.
        view.removeFromDrawList(&stranger); // not in this view's list
        EXPECT_EQ(other.cameraDrawList().count(), 1);
        other.removeFromDrawList(&stranger);
        EXPECT_FALSE(stranger.flags & Element::FlagInDrawList);

        view.removeFromDrawList(&land1);
        // Removing an element that is no longer listed has no effect.
        view.removeFromDrawList(&land1);
        EXPECT_EQ(listed(view), (std::vector<const Element*>{&water, &land2}));
        EXPECT_FALSE(land1.flags & Element::FlagInDrawList);
    }
    // The view went first: its elements are no longer marked listed.
    EXPECT_FALSE(water.flags & Element::FlagInDrawList);
    EXPECT_EQ(land2.drawList, nullptr);
}

} // namespace

TEST(WorldViewTest, GameRasterizerThreeIsTheGlideBackEndWhenItStarts)
{
    // The hardware object is global, so settings from an earlier test could otherwise decide the
    // result here.
    gfx::glide::hardware().reset();
    {
        WorldView view;
        ASSERT_TRUE(view.create(3, 0, 0, 640, 480, nullptr, 320, 240, 0, 16)) << "no OpenGL 3.3 context";
        // The cast fails unless the object really is a GlideRasterizer, so a different back end
        // behind the same interface would be noticed.
        auto* glide = dynamic_cast<GlideRasterizer*>(view.rasterizer());
        ASSERT_NE(glide, nullptr);
        EXPECT_EQ(glide->screenWidth(), 640);
        EXPECT_FLOAT_EQ(glide->farClipDistance(), view.farClip());
        // A size the card cannot show: the back end opens 640 x 480 and the view projects for it.
        view.setScreenSize(1152, 864, 32);
        // The view must take over the size that was really opened, not the one asked for.
        // Otherwise it would project for 1152 x 864 onto a 640 x 480 picture, with the centre at
        // 576 instead of 320.
        EXPECT_EQ(glide->screenWidth(), 640);
        EXPECT_EQ(view.screenWidth(), 640);
        EXPECT_EQ(view.screenHeight(), 480);
        EXPECT_FLOAT_EQ(view.rasterView().centreX, 320.0f);
        view.setScreenSize(800, 600, 16);
        EXPECT_EQ(view.screenWidth(), 800);
        EXPECT_FLOAT_EQ(view.rasterView().centreY, 300.0f);
        // The first view gives up its rasterizer before the next block creates another one.
        view.release();
    }
    {
        WorldView view;
        ASSERT_TRUE(view.create(3, 0, 0, 1920, 1080, nullptr, 960, 540, 0, 16));
        // The same fallback applies on creation: the centre passed in, 960 x 540, is replaced by
        // the centre of the size that was opened.
        EXPECT_EQ(view.screenWidth(), 640);
        EXPECT_EQ(view.screenHeight(), 480);
        EXPECT_FLOAT_EQ(view.rasterView().centreX, 320.0f);
        view.release();
    }
    // With no boards present, create must fail and leave no rasterizer behind. The reset that
    // follows puts the boards back for later tests.
    gfx::glide::hardware().boards = 0;
    WorldView noBoard;
    EXPECT_FALSE(noBoard.create(3, 0, 0, 640, 480, nullptr, 320, 240, 0, 16));
    EXPECT_EQ(noBoard.rasterizer(), nullptr);
    gfx::glide::hardware().reset();
}

TEST(WorldViewTest, SaveRecordRoundTripsAndAnUnknownVersionFailsTheLoad)
{
    WorldView saved;
    saved.setScreenSize(640, 480, 16);
    saved.setCameraMode(2);
    saved.setCameraDistance(1500);
    saved.setYaw(0.5f);
    saved.setPitch(-0.7f);
    saved.setCameraTarget(100, 200, 30);
    saved.setFieldOfView(75);
    saved.setFarClipDistance(4000);
    saved.setMiddleClipDistance(2500);
    saved.setNearClipDistance(2);
    // Settles the orbiting eye before saving, since the eye is compared after the load.
    saved.rebuildCamera();
    saved.overlay(3).setVisible(true);
    saved.overlay(3).setColour(0x102030);
    saved.overlay(3).setAlpha(77);
    saved.overlay(3).setCentrePosition(160, 120);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(saved.save(file));
    // The camera fields, then eight overlay records of 310 bytes.
    EXPECT_EQ(std::ftell(file), 57 + 8 * 310);
    std::rewind(file);
    WorldView loaded;
    // A screen size other than the saved one shows the rescaling: 800 / 640 = 1.25, so the overlay
    // centre at 160 comes back at 200.
    loaded.setScreenSize(800, 600, 16);
    ASSERT_TRUE(loaded.load(file));
    // The overlays come back sized to the loading screen.
    EXPECT_TRUE(loaded.overlay(3).isVisible());
    EXPECT_FALSE(loaded.overlay(2).isVisible());
    EXPECT_FLOAT_EQ(loaded.overlay(3).corner(1).red, 0x10);
    EXPECT_FLOAT_EQ(loaded.overlay(3).corner(1).blue, 0x30);
    EXPECT_FLOAT_EQ(loaded.overlay(3).corner(2).alpha, 77);
    EXPECT_FLOAT_EQ(loaded.overlay(3).corner(2).x, 800);
    EXPECT_FLOAT_EQ(loaded.overlay(3).centre().x, 200);
    EXPECT_FLOAT_EQ(loaded.overlay(3).centre().depth, 4.625f);
    // The focal length depends on the screen width, so the size goes back to the saved one before
    // comparing: at 75 degrees it is about 417 for 640 pixels but 521 for 800.
    loaded.setScreenSize(640, 480, 16);
    loaded.rebuildCamera();
    expectNear(loaded.target(), saved.target(), 1e-4f);
    expectNear(loaded.eye(), saved.eye(), 1e-3f);
    EXPECT_FLOAT_EQ(loaded.yaw(), 0.5f);
    EXPECT_FLOAT_EQ(loaded.pitch(), -0.7f);
    EXPECT_EQ(loaded.getCameraDistance(), 1500);
    EXPECT_EQ(loaded.cameraMode(), 2);
    EXPECT_FLOAT_EQ(loaded.fovX(), 75.0f);
    EXPECT_FLOAT_EQ(loaded.focalX(), saved.focalX());
    EXPECT_FLOAT_EQ(loaded.farClip(), 4000.0f);
    EXPECT_FLOAT_EQ(loaded.middleClip(), 2500.0f);
    EXPECT_FLOAT_EQ(loaded.nearClip(), 2.0f);

    // A record with another number of overlays has them read and dropped; a version 1 record has
    // none. Either way the view's own overlays stay.
    std::string camera(57, '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(camera.data(), 1, 57, file), 57u);
    std::string overlayRecord(310, '\0');
    ASSERT_EQ(std::fread(overlayRecord.data(), 1, 310, file), 310u);
    std::string twoOverlays = camera;
    // Offset 53 is the low byte of the overlay count, which was 8. With two records appended, the
    // stream holds 57 + 620 = 677 bytes.
    twoOverlays[53] = 2;
    twoOverlays += overlayRecord + overlayRecord;
    // A version 1 record ends before the overlay count, so the first 53 bytes are the whole of it;
    // byte 0 is the low byte of the version.
    std::string versionOne = camera.substr(0, 53);
    versionOne[0] = 1;
    for (const std::string& record : {twoOverlays, versionOne}) {
        std::FILE* other = std::tmpfile();
        std::fwrite(record.data(), 1, record.size(), other);
        std::rewind(other);
        WorldView view;
        view.setScreenSize(640, 480, 16);
        view.overlay(0).setVisible(true);
        EXPECT_TRUE(view.load(other));
        // The load must consume exactly its own record, 677 or 53 bytes, or whatever follows it in
        // a stream would be read from the wrong place.
        EXPECT_EQ(std::ftell(other), long(record.size()));
        EXPECT_TRUE(view.overlay(0).isVisible());
        EXPECT_FLOAT_EQ(view.farClip(), 4000.0f);
        std::fclose(other);
    }

    // Version 3, a record cut short, and an overlay record of an unknown version: the load fails
    // and the view stays as it was.
    std::string badOverlay = camera + overlayRecord;
    // Offset 57 is the first byte after the camera fields. Those fields are valid here, so this
    // case shows that they are not applied until the overlays have been read as well.
    badOverlay[57] = 9;
    // The lengths are given explicitly because a string built from the bare literal would end at
    // its first zero byte.
    for (const auto& damage : {std::string("\x03\0\0\0", 4), std::string("\x02\0\0\0\0\0", 6), badOverlay}) {
        std::FILE* bad = std::tmpfile();
        ASSERT_NE(bad, nullptr);
        std::fwrite(damage.data(), 1, damage.size(), bad);
        std::rewind(bad);
        WorldView untouched;
        untouched.setScreenSize(640, 480, 16);
        EXPECT_FALSE(untouched.load(bad));
        // These are a new view's values. The damaged overlay record carries 4000 and 1500, so a
        // partly applied load would show here.
        EXPECT_FLOAT_EQ(untouched.farClip(), 5000.0f);
        EXPECT_EQ(untouched.getCameraDistance(), 1);
        std::fclose(bad);
    }
    std::fclose(file);
}

TEST(WorldViewTest, ScreenshotTakesTheFirstFreeNameAndRefusesWhenAllAreTaken)
{
    const struct {
        int taken; // names q7-0 .. q7-(taken - 1) exist
        const char* name;
    } cases[] = {{0, "q7-0.tga"}, {3, "q7-3.tga"}, {99999, "q7-99999.tga"}, {100000, ""}};
    for (const auto& c : cases) {
        // The predicate answers whether a name is taken, so 100000 names can be tried without
        // creating files. substr(3) skips "q7-", and stoi stops at the dot. Numbers end at 99999;
        // after that the result is empty.
        const std::string name = WorldView::freeScreenshotName([&](const std::string& candidate) {
            return std::stoi(candidate.substr(3)) < c.taken;
        });
        EXPECT_EQ(name, c.name) << c.taken;
    }
}

TEST(WorldViewTest, ProjectionRoundTripsAndOrientationGivesTheAngles)
{
    WorldView view;
    view.setScreenSize(800, 600, 16);
    view.setCameraMode(0);
    view.setEyePosition(Vector3(50, -200, 30));
    view.setOrientation(Quaternion::fromEuler(0.0f, 0.0f, 0.5f));
    EXPECT_NEAR(view.yaw(), 0.5f, 1e-5f);
    EXPECT_NEAR(view.pitch(), 0.0f, 1e-5f);
    // The turn is added to the current orientation: 0.5 + 0.25 = 0.75 radians of yaw.
    view.rotate(Quaternion::fromEuler(0.0f, 0.0f, 0.25f));
    EXPECT_NEAR(view.yaw(), 0.75f, 1e-5f);

    const Vector3 point(120, 300, -40);
    // In the projected vector x runs across the screen, z runs down or up it, and y holds the
    // depth, which unprojectPoint needs to find the point again. The int overload truncates x and
    // z rather than rounding.
    const Vector3 screen = view.projectPoint(point);
    int x = 0, y = 0;
    view.projectPoint(point, x, y);
    EXPECT_EQ(x, int(screen.x));
    EXPECT_EQ(y, int(screen.z));
    expectNear(view.unprojectPoint(screen.x, screen.y, screen.z), point, 1e-2f);
    // The screen centre at depth d lies d along the viewing direction.
    expectNear(view.unprojectPoint(400, 100, 300), view.eye() + view.forward() * 100.0f, 1e-3f);
}

// The eye and a point beside it lie in the eye's plane, where the projection divides by a depth of
// 0: their int positions are far off the screen.
TEST(WorldViewTest, APointInTheEyesPlaneProjectsFarOffTheScreen)
{
    WorldView view;
    view.setScreenSize(800, 600, 16);
    view.setCameraMode(0);
    view.setEyePosition(Vector3(50, -200, 30));
    // A point at depth 1 on the right screen edge, less the eye and one step forward, leaves a
    // purely sideways vector of about 400 / 692.8 = 0.577.
    const Vector3 beside = view.unprojectPoint(800, 1.0f, 300) - view.eye() - view.forward();
    for (const Vector3& point : {view.eye() + beside * 100.0f, view.eye()}) {
        int x = 0, y = 0;
        view.projectPoint(point, x, y);
        // Either side is accepted, since rounding can leave a tiny depth of either sign. What
        // matters is that x does not land on the screen.
        EXPECT_TRUE(x < 0 || x > 800) << x;
    }
}

TEST(WorldViewTest, DrawListIteratorWalksBothWaysAndStaysDoneAtTheEnds)
{
    WorldView view;
    Element water, land1, land2;
    water.flags |= Element::FlagDrawnFirst;
    view.addToDrawList(&land1);
    view.addToDrawList(&water);
    view.addToDrawList(&land2);
    std::vector<const Element*> order;
    for (DrawListIterator it(view, 7); !it.isDone(); it.next())
        order.push_back(it.get());
    EXPECT_EQ(order, (std::vector<const Element*>{&water, &land1, &land2}));

    DrawListIterator it(view, 0);
    it.last();
    EXPECT_EQ(it.get(), &land2);
    it.previous();
    EXPECT_EQ(it.get(), &land1);
    it.next();
    it.next();
    EXPECT_TRUE(it.isDone());
    it.next();
    EXPECT_TRUE(it.isDone());
    // A finished iterator can be started again with first(). Stepping back from the head then ends
    // the walk, just as stepping on from the tail does.
    EXPECT_EQ(it.first(), &water);
    it.previous();
    EXPECT_TRUE(it.isDone());
    view.removeFromDrawList(&water);
    view.removeFromDrawList(&land1);
    view.removeFromDrawList(&land2);
}

TEST(WorldViewTest, ClassifiedSphereNamesThePlanesItCrosses)
{
    WorldView view;
    view.setScreenSize(640, 480, 16);
    // With both angles at 90 degrees the side planes are x = -y, x = y, z = y and z = -y, so a
    // centre's distance from the right plane is (y - x) * 0.7071.
    view.setFieldOfView(90, 90); // the side planes run at 45 degrees
    view.setCameraMode(0);
    view.setEyePosition(Vector3(0, 0, 0));
    view.setNearClipDistance(10);
    view.setFarClipDistance(1000);
    view.setMiddleClipDistance(500);
    const float side = std::sqrt(0.5f); // the side normals' components
    // Bits 1, 2, 4 and 8 stand for left, right, top and bottom, 16 for near, 32 for far and 64 for
    // middle. Water is bounded by the far distance, other elements by the middle one. For (98,
    // 100, 98) the distance to the right and top planes is 2 * 0.7071 = 1.41, less than the radius
    // 5, giving 2 | 4.
    const struct {
        const char* what;
        Vector3 centre;
        float radius;
        bool water;
        bool visible;
        int flags;
    } cases[] = {
        {"well inside", {0, 100, 0}, 5, false, true, 0},
        {"across the left plane", {-100, 100, 0}, 5, false, true, 1},
        {"across the right and top planes", {98, 100, 98}, 5, false, true, 2 | 4},
        {"across the bottom plane", {0, 100, -100}, 5, false, true, 8},
        {"across the near distance", {0, 12, 0}, 5, false, true, 16},
        {"across the middle distance", {0, 498, 0}, 5, false, true, 64},
        {"water across the far distance", {0, 998, 0}, 5, true, true, 32},
        {"water within the middle distance", {0, 498, 0}, 5, true, true, 0},
        {"wholly left", {-120, 100, 0}, 5, false, false, 0},
        {"behind the middle distance", {0, 520, 0}, 5, false, false, 0},
        {"behind the near distance", {0, 2, 0}, 5, false, false, 0},
        // Inside by less than the margin of 0.01625 still counts as crossing.
        {"touching the left plane from inside", {-100 + 5 / side + 0.01f, 100, 0}, 5, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Element element;
        element.radius = c.radius;
        element.setPosition(c.centre);
        if (c.water)
            element.flags |= Element::FlagDrawnFirst;
        EXPECT_EQ(view.classifySphere(element), c.visible);
        // The flags are compared just for visible spheres; a rejected one has no expected flags.
        // The last case lies 5 + 0.0071 inside its plane, beyond the radius but within the margin.
        if (c.visible) {
            EXPECT_EQ(view.sphereClipFlags(), c.flags);
        }
        // cullElement answers the opposite question, true for an element to leave out. The
        // comparison is limited to elements that are not water.
        if (!c.water) {
            EXPECT_EQ(view.cullElement(element), !c.visible) << "the element cull agrees";
        }
    }
    view.clipAgainstAllPlanes();
    // 191 is 255 - 64: the bits of the near, far and four side planes are set, and the middle
    // distance is left out.
    EXPECT_EQ(view.sphereClipFlags(), 191);
}
