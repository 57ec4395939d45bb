// The heads-up elements drawn from the sample world's art and read back from their canvases.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "tests/support/NullBookHost.h"
#include "tests/ui/FakeHudHost.h"
#include "tools/HudArt.h"
#include "ui/BackpackIconGump.h"
#include "ui/CompassGump.h"
#include "ui/FrameMetricsGump.h"
#include "ui/HealthBarGump.h"
#include "ui/JournalBook.h"
#include "ui/JournalButton.h"
#include "ui/ManaBarGump.h"
#include "ui/WeaponBarGump.h"

namespace {

// Draws single heads-up gumps onto 8-bit canvases and checks pixels, click answers and the moments
// at which an element wants redrawing. A test changes a field of the fake host, renders the
// element and reads colours back from its canvas. Rendering settles an element's wish to be
// redrawn, so needsRedraw() is asked before and after it in that order. Trough is the colour of a
// bar's unfilled part, Beyond of the part above the maximum, and Clear marks pixels nothing has
// painted.
constexpr int Red = HudArt::Red, Violet = HudArt::Violet, Green = HudArt::Green, Trough = 163, Beyond = 160,
              White = 255, Clear = 254;

struct HudElementsTest : ::testing::Test {
    HudElementsTest() : art(HudArt::bitmaps())
    {
        // The lambda looks numbers up in the member art when called, so the fixture must outlive
        // its use. An unknown number gives an empty vector instead of throwing.
        gumps::setBitmapSource([this](int n) {
            const auto found = art.find(n);
            return found == art.end() ? std::vector<std::uint8_t>() : found->second;
        });
        gumps::displayBits = 8;
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
    }
    ~HudElementsTest() override
    {
        // The gumps go first, while the art and host still exist. The source is then cleared
        // because its lambda points into this fixture, and the former book host returns before
        // books is destroyed.
        dispatcher.removeAllRoots();
        gumps::setBitmapSource(nullptr);
        BookHost::install(previousBooks);
    }

    // Renders the element when it asks to be and answers its canvas.
    static Canvas& render(Gump& element)
    {
        element.surface.render(element);
        return *element.surface.canvas();
    }
    // Rows lie pitch bytes apart, which may be more than the width. Nothing checks the bounds, so
    // callers keep x and y inside the canvas.
    static int at(const Canvas& canvas, int x, int y) { return canvas.pixels[static_cast<std::size_t>(y) * canvas.pitch + x]; }
    // Whether the canvas shows frame n of bitmap at (x, y).
    bool showsFrame(const Canvas& canvas, int bitmap, int n, int x, int y)
    {
        // Draws the frame by itself on a canvas of the same size and compares just the pixels it
        // painted. Those still holding Clear are skipped, so anything may show around the frame or
        // through its holes.
        const auto frame = BitmapHeader::findFrame(art.at(bitmap), n);
        Canvas alone;
        alone.create(canvas.width, canvas.height, 8, nullptr, 0);
        alone.clear(Clear);
        alone.drawSprite(frame, x, y);
        for (int py = 0; py < canvas.height; ++py)
            for (int px = 0; px < canvas.width; ++px)
                if (at(alone, px, py) != Clear && at(alone, px, py) != at(canvas, px, py))
                    return false;
        return true;
    }

    std::map<int, std::vector<std::uint8_t>> art;
    FakeHudHost host;
    // The journal button's book asks this one.
    NullBookHost books;
    // Installing in the initialiser keeps the former host for the destructor; books is declared
    // first because its address is installed here.
    BookHost* previousBooks = BookHost::install(&books);
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
};

TEST_F(HudElementsTest, HealthBarFillBeyondMaximumMarkerPoisonAndVenom)
{
    // The fill runs from x 36 to 235, 200 pixels at one to a point. With 50 of 100 it covers 36 to
    // 85, and 10 poison turns its last ten pixels, 76 to 85, green.
    auto* bar = new HealthBarGump(root, 303, 433);
    constexpr int FillRow = 38;
    const struct {
        int hitPoints, maximum, poison;
        bool venom;
        std::vector<std::pair<int, int>> columns;   // x and the colour expected on the fill row
    } cases[] = {
        // 200 maximum: the whole fill, no part beyond, the marker at the fill's right end.
        {200, 200, 0, false, {{36, Red}, {234, Red}, {235, White}}},
        // 100: half the fill, the right half beyond the maximum, the marker at the middle.
        {100, 100, 0, false, {{36, Red}, {134, Red}, {135, White}, {138, Beyond}, {235, Beyond}}},
        {50, 100, 0, false, {{85, Red}, {86, Trough}, {134, Trough}, {138, Beyond}}},
        // The fill's right end in proportion to the poison.
        {50, 100, 10, false, {{75, Red}, {76, Green}, {85, Green}, {86, Trough}}},
        {50, 100, 0, true, {{36, Violet}, {85, Violet}, {86, Trough}}},
        // No maximum: an empty bar and no division by zero.
        {10, 0, 5, false, {{40, Beyond}, {100, Beyond}}},
    };
    for (const auto& c : cases) {
        host.vitalsNow.hitPoints = c.hitPoints;
        host.vitalsNow.maxHitPoints = c.maximum;
        host.vitalsNow.poison = c.poison;
        host.vitalsNow.venom = c.venom;
        // Each row differs from the one before in some vital; a repeated row would fail here, as
        // the bar is quiet once rendered.
        EXPECT_TRUE(bar->needsRedraw());
        const Canvas& canvas = render(*bar);
        for (const auto& [x, colour] : c.columns)
            EXPECT_EQ(at(canvas, x, FillRow), colour) << c.hitPoints << "/" << c.maximum << " poison " << c.poison << " x " << x;
        EXPECT_FALSE(bar->needsRedraw());
    }
    // The marker stands on rows 30 to 41, above the fill.
    host.vitalsNow = HudVitals{100, 100, 0, false, 0, 0, 0, 0};
    const Canvas& canvas = render(*bar);
    EXPECT_EQ(at(canvas, 136, 30), White);
    EXPECT_NE(at(canvas, 136, 29), White);
}

TEST_F(HudElementsTest, ManaBarScalesByItsMaximum)
{
    auto* bar = new ManaBarGump(root, -2, 431);
    host.vitalsNow.mana = 30;
    host.vitalsNow.maxMana = 100;
    // 30 of 100 fills 30 pixels, 26 to 55, which makes 56 the first unfilled one.
    const Canvas& canvas = render(*bar);
    EXPECT_EQ(at(canvas, 26, 40), HudArt::Blue);
    EXPECT_EQ(at(canvas, 26 + 29, 40), HudArt::Blue);
    EXPECT_EQ(at(canvas, 26 + 30, 40), Trough);
    EXPECT_EQ(at(canvas, 26 + 101, 34), White);   // the marker at the middle
    EXPECT_EQ(at(canvas, 26 + 150, 40), Beyond);
}

TEST_F(HudElementsTest, GoldDigitsAreCentredWithoutLeadingZeros)
{
    // The number shown stays within 0 to 9999, so 123456 appears as 9999 and -3 as 0. Zero still
    // draws one digit.
    auto* pack = new BackpackIconGump(root, 27, 376);
    const struct {
        int gold;
        std::vector<int> digits;
    } cases[] = {{1005, {1, 0, 0, 5}}, {5, {5}}, {0, {0}}, {123456, {9, 9, 9, 9}}, {-3, {0}}};
    for (const auto& c : cases) {
        host.gold = c.gold;
        EXPECT_TRUE(pack->needsRedraw());
        const Canvas& canvas = render(*pack);
        const int count = static_cast<int>(c.digits.size());
        // For 1005 the first digit starts at (64 - 4 * DigitWidth) / 2, and the others follow one
        // DigitWidth apart.
        int x = (64 - count * HudArt::DigitWidth) / 2;
        for (int d : c.digits) {
            EXPECT_TRUE(showsFrame(canvas, BackpackIconGump::Digits, d, x, BackpackIconGump::DigitsY)) << c.gold << " digit " << d;
            x += HudArt::DigitWidth;
        }
        EXPECT_EQ(at(canvas, (64 - count * HudArt::DigitWidth) / 2 - 1, BackpackIconGump::DigitsY + 1), Clear) << c.gold;
    }
}

TEST_F(HudElementsTest, FlashesPlayOnePassEndingOnTheRestingFrameAndNotWhileHidden)
{
    auto* pack = new BackpackIconGump(root, 27, 376);
    pack->hide();
    pack->flash(15, 3);
    EXPECT_FALSE(pack->isFlashing());
    pack->show();
    pack->flash(15, 3);
    ASSERT_TRUE(pack->isFlashing());
    // 15 frames a second: frame 1 after 100 ms, the digits hidden meanwhile.
    host.clock += 100;
    const Canvas& canvas = render(*pack);
    EXPECT_TRUE(showsFrame(canvas, BackpackIconGump::GoldAnimation, 1, 0, 0));
    EXPECT_TRUE(pack->isFlashing());
    EXPECT_TRUE(pack->pollRedraw());
    // 1100 ms in all is past the end of the pass; the render comes before the check so that the
    // element can settle on frame 3.
    host.clock += 1000;
    render(*pack);
    EXPECT_FALSE(pack->isFlashing());
    EXPECT_TRUE(showsFrame(*pack->surface.canvas(), BackpackIconGump::GoldAnimation, 3, 0, 0));
    // The first poll may still report the change to the resting frame, so its answer is ignored;
    // the second has to be quiet.
    pack->pollRedraw();
    EXPECT_FALSE(pack->pollRedraw());
}

TEST_F(HudElementsTest, CompassRoseFollowsTheHeadingAndWraps)
{
    // The frame number grows as yaw falls: -1.5707964 is a quarter turn, a quarter of 16 frames,
    // hence 4, while the opposite turn gives -4 and wraps to 12. Angles just either side of zero
    // round to 0, so -0.001 must not give 15. A rose without frames answers -1.
    const struct {
        float yaw;
        int count;
        int frame;
    } cases[] = {
        {0.0f, 16, 0}, {0.001f, 16, 0}, {-0.001f, 16, 0}, {-1.5707964f, 16, 4}, {1.5707964f, 16, 12}, {0.2f, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompassGump::roseFrame(c.yaw, c.count), c.frame) << c.yaw;

    auto* compass = new CompassGump(root, -30, 376);
    host.yaw = -1.5707964f;
    EXPECT_TRUE(compass->needsRedraw());
    EXPECT_TRUE(showsFrame(render(*compass), CompassGump::Rose, 4, 36, 36));
    EXPECT_FALSE(compass->needsRedraw());
}

// A compass made anew (as a load makes the bar) is dirty: its first draw through the view takes
// the heading of the moment, not the north it starts with.
TEST_F(HudElementsTest, ANewCompassDrawnFirstShowsTheCamerasHeading)
{
    host.yaw = -1.5707964f;
    auto* compass = new CompassGump(root, -30, 376);
    const Rect clip{0, 0, 639, 479};
    // This goes through the dispatcher with no needsRedraw() call before it, so the drawing path
    // itself has to take up the heading.
    dispatcher.drawGumps(&clip);
    ASSERT_NE(compass->surface.canvas(), nullptr);
    EXPECT_TRUE(showsFrame(*compass->surface.canvas(), CompassGump::Rose, 4, 36, 36));
    // Frame 0 must not match as well, or the check above would prove nothing.
    EXPECT_FALSE(showsFrame(*compass->surface.canvas(), CompassGump::Rose, 0, 36, 36));
}

TEST_F(HudElementsTest, WeaponPropertyIconsFillLeftwardsInOrder)
{
    host.bestWeapon = 20.0f;
    auto* weapon = new WeaponBarGump(root, 307, -1);
    host.weaponValue = 10.0f;
    // Two property bits give two icons, the first in the rightmost place at 253 and the second 21
    // pixels to its left at 232. The third place, 211, stays clear. The bar shows 10 of 20, which
    // fills 100 pixels, x 36 to 135.
    host.weaponFlags = 0x20 | 0x100;
    EXPECT_TRUE(weapon->needsRedraw());
    const Canvas& canvas = render(*weapon);
    EXPECT_TRUE(showsFrame(canvas, 628, 0, 253, -14));
    EXPECT_TRUE(showsFrame(canvas, 637, 0, 232, -14));
    EXPECT_EQ(at(canvas, 253 + 8, 28), Red);
    EXPECT_EQ(at(canvas, 232 + 8, 28), Violet);
    EXPECT_EQ(at(canvas, 211 + 8, 28), Clear);
    EXPECT_EQ(at(canvas, 36 + 99, 9), HudArt::Orange);
    EXPECT_EQ(at(canvas, 36 + 100, 9), Trough);

    // An empty weapon table: an empty bar.
    host.bestWeapon = 0.0f;
    // weaponValue is still 10, so the best value of zero alone must give the empty bar, with no
    // division by it.
    auto* empty = new WeaponBarGump(root, 307, -1);
    EXPECT_EQ(at(render(*empty), 36, 9), Trough);
}

TEST_F(HudElementsTest, IconClicksNeedAnOpaquePointALivingAvatarAndNoFlash)
{
    auto* pack = new BackpackIconGump(root, 27, 376);
    auto click = [&](Gump& icon, int x, int y) {
        // The icon's corner is added because the event's point is not relative to the icon.
        // onMouse() answers 1 for a click it took and 0 otherwise.
        GumpEvent up(GumpEvent::LeftUp, icon.rect.left + x, icon.rect.top + y, 0, nullptr, nullptr, 0);
        return icon.onMouse(&up);
    };
    EXPECT_EQ(click(*pack, 2, 2), 0);
    EXPECT_EQ(click(*pack, 24, 24), 1);
    EXPECT_EQ(host.backpackToggles, 1);
    host.alive = false;
    EXPECT_EQ(click(*pack, 24, 24), 0);
    host.alive = true;
    pack->flash(15, 2);
    EXPECT_EQ(click(*pack, 24, 24), 0);
    // The count is still 1, so neither the dead avatar's click nor the one during the flash
    // reached the host.
    EXPECT_EQ(host.backpackToggles, 1);

    // The journal button toggles the book, even for a dead avatar, but not while it animates.
    auto* button = new JournalButton(root, 504, 376);
    host.alive = false;
    EXPECT_EQ(click(*button, 24, 24), 1);
    JournalBook* book = findOpenJournal();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->bookKind, 0);
    EXPECT_EQ(book->mode, 0);
    button->startAnimation(15, true);
    EXPECT_EQ(click(*button, 24, 24), 0);
    // The clock passes the animation's end and a render lets the button settle. The next click
    // then closes the open book, and the one after opens it again.
    host.clock += 10000;
    render(*button);
    EXPECT_EQ(click(*button, 24, 24), 1);
    EXPECT_EQ(findOpenJournal(), nullptr);
    EXPECT_EQ(click(*button, 24, 24), 1);
    EXPECT_NE(findOpenJournal(), nullptr);
}

TEST_F(HudElementsTest, MetricsLineClampsEachCounterToItsField)
{
    const struct {
        int fps, clipped, total, ppf, tpf;
        const char* line;
    } cases[] = {
        {31, 5000, 3500, 1200, 40, "FPS:031 Clipping:05000/03500 PPF:1200 TPF(KB):0040"},
        {1000, 123456, 99999, 10000, 99999, "FPS:999 Clipping:99999/99999 PPF:9999 TPF(KB):9999"},
        {-5, -1, 0, -20, 0, "FPS:000 Clipping:00000/00000 PPF:0000 TPF(KB):0000"},
    };
    // FPS has three digits, both clipping counts five, PPF and TPF four. A counter too large shows
    // all nines, so 1000 becomes 999, and a negative one shows zeros, which keeps the line's
    // length the same.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(FrameMetricsGump::format(c.fps, c.clipped, c.total, c.ppf, c.tpf).data()), c.line);
}

} // namespace
