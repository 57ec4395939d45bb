/*
 * Checks how owner-drawn image buttons get their picture and how windows and bars answer colour
 * requests. The fixture registers a small bitmap of three cells and creates an owner window with
 * one button. A test loads the bitmap as a strip, binds the button to a cell, sends the owner a
 * WM_DRAWITEM through draw() and reads single pixels back with at(). Binding and loading are
 * separate steps: a bound button whose strip is not loaded still counts as handled but shows no
 * picture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FrameworkFixture.h"
#include "core/window/BitmapStrips.h"
#include "core/window/ControlBindings.h"
#include "core/window/ControlBuilders.h"
#include "core/window/KRVBar.h"
#include "core/window/KRVWindow.h"
#include "platform/win/Controls.h"
#include "platform/win/Drawing.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace {

using namespace win;

constexpr int StripId = 7, CellWidth = 4, StripHeight = 5, ButtonId = 300;
constexpr COLORREF Face = RGB(192, 192, 192), White = RGB(255, 255, 255), Grey = RGB(128, 128, 128), Black = 0;

// Pixel (x, y) of cell c of the strip.
COLORREF cellPixel(int c, int x, int y) { return RGB(40 * c + x, 20 + y, 100); }

// Every pixel of the bitmap has its own colour, so a picture that is shifted by one pixel or taken
// from the wrong cell is noticed.
class ImageButtonTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        std::vector<COLORREF> pixels;
        // Rows from the top, each running through all three cells: x = 9 is column 1 of cell 2 and
        // gets red 81.
        for (int y = 0; y < StripHeight; ++y)
            for (int x = 0; x < 3 * CellWidth; ++x)
                pixels.push_back(cellPixel(x / CellWidth, x % CellWidth, y));
        registerBitmapResource(nullptr, MAKEINTRESOURCEA(StripId), 3 * CellWidth, StripHeight, pixels);
        owner.style = WS_POPUP;
        owner.x = owner.y = 0;
        owner.width = 200;
        owner.height = 100;
        ASSERT_EQ(owner.create("owner", 0, nullptr, nullptr, 0, 0), 1);
        registerControlClasses();
        // A button as wide as a cell plus its edges, 11 high: the cell shows 5 rows.
        button = createWindowEx(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, CellWidth + 6, 11,
                                owner.getWindow(), reinterpret_cast<HMENU>(ButtonId), nullptr, nullptr);
        ASSERT_NE(button, nullptr);
    }
    void TearDown() override
    {
        // Takes the child button with it, while the bitmap resource and the framework still exist.
        owner.destroy();
        unregisterBitmapResource(nullptr, MAKEINTRESOURCEA(StripId));
        FrameworkTest::TearDown();
    }

    // Draws the button through the owner's WM_DRAWITEM on a face-coloured surface; answers the result.
    LRESULT draw(bool pressed)
    {
        const HDC dc = getDC(button);
        const RECT whole{0, 0, CellWidth + 6, 11};
        // Wipes the previous drawing, so pixels the handler leaves alone read as Face.
        fillRect(dc, &whole, getStockBrush(LTGRAY_BRUSH));
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = ButtonId;
        item.itemState = pressed ? ODS_SELECTED : 0;
        item.hwndItem = button;
        item.hDC = dc;
        item.rcItem = whole;
        // Sent directly, so the handler's own answer comes back: 1 when the framework drew the
        // control, 0 when it is not bound.
        const LRESULT result = sendMessage(owner.getWindow(), WM_DRAWITEM, ButtonId, reinterpret_cast<LPARAM>(&item));
        releaseDC(button, dc);
        return result;
    }
    // The surface is stored row by row. Coordinates are not checked and must lie inside the
    // button.
    COLORREF at(int x, int y) const
    {
        SIZE size{};
        const COLORREF* pixels = nullptr;
        windowSurface(button, &size, &pixels);
        return pixels[y * size.cx + x];
    }

    KRVWindow owner;
    HWND button = nullptr;
};

TEST_F(ImageButtonTest, StripsLoadOnceAndTheTableHoldsTen)
{
    const HBITMAP strip = loadBitmapStrip(StripId, CellWidth);
    ASSERT_NE(strip, nullptr);
    // The width of 99 is ignored for a strip already in the table, which the lookup below
    // confirms.
    EXPECT_EQ(loadBitmapStrip(StripId, 99), strip) << "a loaded strip is answered as it is";
    int width = 0;
    ASSERT_TRUE(findBitmapStrip(StripId, nullptr, &width));
    EXPECT_EQ(width, CellWidth);
    EXPECT_EQ(loadBitmapStrip(200, 4), nullptr) << "no such resource";
    // Nine more strips fill the table to ten. They fit only because the failed load of 200 took up
    // no entry.
    for (int id = 101; id < 110; ++id) {
        registerBitmapResource(nullptr, MAKEINTRESOURCEA(id), 4, 4, {});
        EXPECT_NE(loadBitmapStrip(id, 4), nullptr) << id;
    }
    registerBitmapResource(nullptr, MAKEINTRESOURCEA(110), 4, 4, {});
    EXPECT_EQ(loadBitmapStrip(110, 4), nullptr) << "an eleventh strip";
    for (int id = 101; id <= 110; ++id)
        unregisterBitmapResource(nullptr, MAKEINTRESOURCEA(id));
}

// The raised and pressed looks of a bound image button, pixel by pixel.
TEST_F(ImageButtonTest, BoundImageButtonPaintsItsCellRaisedAndPressed)
{
    // The pixel checks need the strip loaded before the first draw.
    ASSERT_NE(loadBitmapStrip(StripId, CellWidth), nullptr);
    bindImageButton(owner.host, ButtonId, StripId, 2);
    // The button covers x 0 to 9 and y 0 to 10. Three pixels of edge on each side leave 5 rows for
    // the cell.
    const int right = CellWidth + 5, bottom = 10, h = 11 - 6;
    for (const bool pressed : {false, true}) {
        ASSERT_EQ(draw(pressed), 1);
        // Pressing moves the picture one pixel right and down: columns 3 to 6 become 4 to 7.
        const int inset = pressed ? 4 : 3;
        for (int y = 0; y <= bottom; ++y)
            for (int x = 0; x <= right; ++x) {
                COLORREF expected = Face;
                // The order of these cases decides the corners. In the raised look (1, 9) lies on
                // both the left highlight and the bottom shadow, and the shadow is tested first,
                // so grey is expected.
                if (x == 0 || y == 0 || x == right || y == bottom)
                    expected = Black;
                else if (pressed && (x == 1 || y == 1))
                    expected = Grey;
                else if (!pressed && (x == right - 1 || y == bottom - 1))
                    expected = Grey;
                else if (!pressed && (x == 1 || y == 1))
                    expected = White;
                else if (x >= inset && x < inset + CellWidth && y >= inset && y < inset + h)
                    expected = cellPixel(2, x - inset, y - inset);
                // Ends the test at the first wrong pixel, so a shifted picture does not report a
                // failure for each of its pixels.
                ASSERT_EQ(at(x, y), expected) << (pressed ? "pressed" : "raised") << " at " << x << ", " << y;
            }
    }
}

TEST_F(ImageButtonTest, ToggleShowsItsOnCellAndAnUnloadedStripDrawsNothing)
{
    std::int32_t flags = 0;
    // Bit 3 of flags chooses the cell: clear shows cell 0, set shows cell 1.
    bindImageToggle(owner.host, ButtonId, &flags, 3, StripId, 0, 1);
    ASSERT_EQ(draw(false), 1);
    EXPECT_EQ(at(3, 3), Face) << "the strip was never loaded";
    // The binding names the strip by id and finds it when drawing, so loading it later needs no
    // new binding.
    loadBitmapStrip(StripId, CellWidth);
    draw(false);
    EXPECT_EQ(at(3, 3), cellPixel(0, 0, 0));
    // 8 is 1 << 3, the bound bit. The toggle reads the variable at each draw, so changing it is
    // enough.
    flags = 8;
    draw(false);
    EXPECT_EQ(at(3, 3), cellPixel(1, 0, 0));
    EXPECT_EQ(draw(false), 1);
    unbindControl(owner.host, ButtonId);
    EXPECT_EQ(draw(false), 0) << "an unbound control is not the framework's to draw";
}

// Colour answers: framework windows give statics, buttons and non-class list controls a
// transparent background on light grey; bars do so for their controls unless they are white.
TEST_F(ImageButtonTest, ColourAnswersOfWindowsAndBars)
{
    const HDC dc = createCompatibleDC(nullptr);
    const HWND list = createWindowEx(0, "listbox", "", WS_CHILD, 0, 0, 10, 10, owner.getWindow(), nullptr, nullptr, nullptr);
    const HWND text = createWindowEx(0, "static", "", WS_CHILD, 0, 0, 10, 10, owner.getWindow(), nullptr, nullptr, nullptr);
    // The answer to a colour message is the background brush, passed back as an LRESULT; 0 means
    // that no brush was given.
    const auto grey = reinterpret_cast<LRESULT>(getStockBrush(LTGRAY_BRUSH));
    EXPECT_EQ(sendMessage(owner.getWindow(), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list)), 0);
    // A new device context starts out opaque, so this shows that the list box request left it
    // unchanged.
    EXPECT_EQ(getBkMode(dc), OPAQUE);
    EXPECT_EQ(sendMessage(owner.getWindow(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(text)), grey);
    EXPECT_EQ(getBkMode(dc), TRANSPARENT);

    KRVBar bottom, right;
    ASSERT_NE(bottom.create(&owner, -1, -1, KRVBarBottom), nullptr);
    right.thickness = 20;
    ASSERT_NE(right.create(&owner, -1, -1, KRVBarRight), nullptr);
    // Undoes the transparent mode set by the previous answer, which would otherwise make the next
    // check pass by itself.
    setBkMode(dc, OPAQUE);
    EXPECT_EQ(sendMessage(bottom.host.window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0), grey);
    EXPECT_EQ(getBkMode(dc), TRANSPARENT);
    setBkMode(dc, OPAQUE);
    EXPECT_EQ(sendMessage(right.host.window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(getBkMode(dc), OPAQUE);
    deleteDC(dc);
}

} // namespace
