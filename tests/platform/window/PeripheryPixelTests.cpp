/*
 * Paints real windows through paintPeriphery into an off-screen OpenGL framebuffer and compares
 * the pixels read back with the expected colours, glyph rows and text extents. Each test makes a
 * Target first, since painting and reading need its context and bound framebuffer, then creates
 * windows, paints and calls pixelAt. Windows are destroyed before the fonts, brushes and bitmaps
 * they use. Expected values come from outside the painter where possible: fixedGlyph's rows, or
 * advances that advanceOf computes with FreeType.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/win/Controls.h"
#include "platform/win/Drawing.h"
#include "platform/win/Gdi.h"
#include "platform/win/detail/DialogFonts.h"
#include "platform/win/PeripheryPainter.h"
#include "platform/win/Window.h"

namespace {

using namespace win;

// An off-screen colour target of 128 x 96 on a GL context kept for the whole run, as the drawing
// device keeps its own; current only while a target lives, so that the tests after it paint
// without a context.
struct Target {
    static constexpr int width = 128, height = 96;
    GLuint fbo = 0, colour = 0;
    SDL_Window* window = nullptr;

    // Returns false at the first step that fails, and the tests then stop with SDL's error text.
    // The attributes are set before the window is created because SDL applies them at creation.
    bool make()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // Being static, the window and the context below are created by the first call and reused
        // by later targets. A failed creation is remembered too, so every later make() fails as
        // well.
        static SDL_Window* hidden = SDL_CreateWindow("painter", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!hidden)
            return false;
        static SDL_GLContext context = SDL_GL_CreateContext(hidden);
        if (!context)
            return false;
        SDL_GL_MakeCurrent(hidden, context);
        // Set only once the context is current: the destructor takes a non-null window as the sign
        // that there are GL objects to delete and a context to let go.
        window = hidden;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        glViewport(0, 0, width, height);
        // Opaque black is the background the tests rely on: a pixel value of 0 is read as nothing
        // drawn there.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
    ~Target()
    {
        // Runs before the context is released below, while the painter can still make GL calls.
        shutdownPeriphery();
        if (!window)
            return;
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
        SDL_GL_MakeCurrent(window, nullptr);
    }
    // Window rows count from the top and GL rows from the bottom, so y 0 reads GL row 95. The
    // result is packed as 0xRRGGBB, the reverse of a COLORREF, which keeps red in its low byte.
    // Reads from whichever framebuffer is bound.
    static int pixelAt(int x, int y)
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (rgba[0] << 16) | (rgba[1] << 8) | rgba[2];
    }
};

// A pop-up text window drawn into an off-screen target: its fill colour where no text is.
TEST(PeripheryPixels, PopupIsFilledWithItsColour)
{
    Target target;
    ASSERT_TRUE(target.make()) << SDL_GetError();
    registerControlClasses();
    const HWND popup =
        createWindowEx(0, "static", "x", WS_POPUP | WS_BORDER, 20, 30, 60, 20, nullptr, nullptr, nullptr, nullptr);
    setWindowFill(popup, RGB(255, 255, 128));
    showWindow(popup, SW_SHOW);
    const PeripheryFrame frame = paintPeriphery(Target::width, Target::height);
    EXPECT_TRUE(frame.rendered);
    // The popup covers x 20 to 79 and y 30 to 49, so this point is inside it, the next is its
    // corner and x 100 is beyond its right edge.
    EXPECT_EQ(Target::pixelAt(70, 45), 0xFFFF80) << "inside, away from the text";
    EXPECT_EQ(Target::pixelAt(20, 30), 0x000000) << "the border";
    EXPECT_EQ(Target::pixelAt(100, 45), 0x000000) << "outside";
    destroyWindow(popup);
}

// A control given an 8 x 8 fixed-pitch font draws its text in the fixed face: each character's
// cell holds the rows of its glyph, 8 pixels apart.
TEST(PeripheryPixels, ASmallCourierFontDrawsTheFixedFace)
{
    Target target;
    ASSERT_TRUE(target.make()) << SDL_GetError();
    registerControlClasses();
    const HWND bar = createWindowEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, Target::width, Target::height,
                                    nullptr, nullptr, nullptr, nullptr);
    const HWND text = createWindowEx(0, "static", "HW", WS_CHILD | WS_VISIBLE, 10, 20, 40, 10, bar,
                                     reinterpret_cast<HMENU>(7), nullptr, nullptr);
    const HFONT font = createFont(8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Courier");
    // The control is given the handle and reports the same one back, so the font is deleted only
    // after the window is gone.
    sendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    EXPECT_EQ(reinterpret_cast<HFONT>(sendMessage(text, WM_GETFONT, 0, 0)), font);
    ASSERT_TRUE(paintPeriphery(Target::width, Target::height).rendered);
    int lit = 0;
    for (int i = 0; i < 2; ++i) {
        const unsigned char* rows = detail::fixedGlyph("HW"[i]);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The highest bit of a row is the leftmost pixel. H fills columns 10 to 17 and W
                // columns 18 to 25, and unlit bits are checked as well as lit ones.
                const bool on = (rows[y] & (0x80 >> x)) != 0;
                lit += on;
                EXPECT_EQ(Target::pixelAt(10 + 8 * i + x, 20 + y) != 0, on) << "HW"[i] << " row " << y << " column " << x;
            }
    }
    // Without this count, an empty glyph table and an empty picture would agree with each other
    // and pass.
    EXPECT_GT(lit, 10) << "the glyphs are not blank";
    EXPECT_EQ(Target::pixelAt(10, 29), 0) << "nothing below the 8 rows";
    // Destroying the popup takes its child text control along.
    destroyWindow(bar);
    EXPECT_TRUE(deleteObject(font));
}

// A parent that draws its owner-drawn button and answers its statics' colour requests.
HBRUSH answerBrush = nullptr;
// The itemState of the latest WM_DRAWITEM, kept here because the window procedure has no other way
// to hand it to the test.
UINT drawnState = 0;
LRESULT paintingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        drawnState = item->itemState;
        const HBRUSH blue = createSolidBrush(RGB(0, 0, 255));
        // The item's rectangle starts at the button's own corner. For the 20 x 12 button this is
        // {2, 2, 18, 10} with right and bottom exclusive, so on the target, where the button sits
        // at (10, 10), blue covers x 12 to 27 and y 12 to 19.
        const RECT inner{2, 2, item->rcItem.right - 2, item->rcItem.bottom - 2};
        fillRect(item->hDC, &inner, blue);
        deleteObject(blue);
        const HPEN red = createPen(0, 1, RGB(255, 0, 0));
        selectObject(item->hDC, red);
        moveToEx(item->hDC, 0, 0, nullptr);
        lineTo(item->hDC, item->rcItem.right, 0);
        deleteObject(red);
        return 1;
    }
    if (message == WM_CTLCOLORSTATIC) {
        setBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // The painter uses the returned brush for the static's background, so the brush has to
        // live until the last paint; the test deletes it after the parent.
        return reinterpret_cast<LRESULT>(answerBrush);
    }
    return defWindowProc(window, message, wParam, lParam);
}

// What the parent draws into an owner-drawn button, the brush it answers for a static and a
// bitmap static's resource reach the screen as they are.
TEST(PeripheryPixels, OwnerDrawnButtonsColourAnswersAndBitmapStatics)
{
    Target target;
    ASSERT_TRUE(target.make()) << SDL_GetError();
    registerControlClasses();
    WNDCLASSA parentClass{};
    parentClass.lpfnWndProc = paintingParent;
    parentClass.lpszClassName = "PaintingParent";
    registerClass(parentClass);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.push_back(RGB(30 * x, 40 * y, 77));
    registerBitmapResource(nullptr, "Picture", 8, 6, pixels);

    const HWND parent = createWindowEx(0, "PaintingParent", "", WS_POPUP | WS_VISIBLE, 0, 0, Target::width,
                                       Target::height, nullptr, nullptr, nullptr, nullptr);
    createWindowEx(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 20, 12, parent,
                   reinterpret_cast<HMENU>(5), nullptr, nullptr);
    answerBrush = createSolidBrush(RGB(0, 200, 0));
    createWindowEx(0, "static", "", WS_CHILD | WS_VISIBLE, 40, 10, 20, 12, parent, reinterpret_cast<HMENU>(6), nullptr,
                   nullptr);
    createWindowEx(0, "static", "Picture", WS_CHILD | WS_VISIBLE | SS_BITMAP, 70, 10, 30, 30, parent,
                   reinterpret_cast<HMENU>(7), nullptr, nullptr);
    // Outside the button's area of x 10 to 29 and y 10 to 21, and not pressed, so the button is
    // expected to be drawn with state 0.
    PeripheryPointer away{0, 90, false};
    ASSERT_TRUE(paintPeriphery(Target::width, Target::height, &away).rendered);
    EXPECT_EQ(drawnState, 0u);
    EXPECT_EQ(Target::pixelAt(10, 10), 0xFF0000) << "the red top line";
    EXPECT_EQ(Target::pixelAt(29, 10), 0xFF0000);
    EXPECT_EQ(Target::pixelAt(10, 11), 0xC0C0C0) << "the face colour the surface starts with";
    EXPECT_EQ(Target::pixelAt(12, 12), 0x0000FF) << "the blue inside";
    EXPECT_EQ(Target::pixelAt(27, 19), 0x0000FF);
    EXPECT_EQ(Target::pixelAt(28, 20), 0xC0C0C0);
    EXPECT_EQ(Target::pixelAt(50, 16), 0x00C800) << "the static's background from the parent's brush";
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Target::pixelAt(70 + x, 10 + y), (30 * x << 16) | (40 * y << 8) | 77) << x << ", " << y;

    // Held down, the button is drawn pressed.
    PeripheryPointer held{15, 15, true};
    // (15, 15) lies inside the button. The state is checked after the second of two frames with
    // the pointer held there.
    paintPeriphery(Target::width, Target::height, &held);
    paintPeriphery(Target::width, Target::height, &held);
    EXPECT_EQ(drawnState, ODS_SELECTED);
    destroyWindow(parent);
    deleteObject(answerBrush);
    unregisterBitmapResource(nullptr, "Picture");
}

// The pixel advance of text in a TrueType file at a pixel height, as the dialog faces lay it out:
// the height spans ascender to descender, each glyph's advance rounded to whole pixels.
int advanceOf(const std::string& file, const char* text, int pixelHeight)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return -1;
    // Stays -1 when the font file cannot be opened, which no measured extent equals, so a missing
    // file shows up as a mismatch.
    int width = -1;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        // FreeType gives the descender as a negative number, so the subtraction adds the two
        // parts. With an ascender of 1900 and a descender of -500 the span is 2400 units; at 16
        // pixels an advance of 1000 units becomes 6.67 and counts as 7.
        const double scale = static_cast<double>(pixelHeight) / (face->ascender - face->descender);
        width = 0;
        for (const char* c = text; *c; ++c) {
            // FT_LOAD_NO_SCALE keeps the metrics in font units, so the scale above is applied
            // exactly once.
            FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_NO_SCALE);
            // Rounding per glyph differs from rounding the sum: three advances of 6.4 give 18, not
            // 19.
            width += static_cast<int>(std::lround(face->glyph->metrics.horiAdvance * scale));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return width;
}

// Fonts asked for by face, height and weight are measured and drawn in the system's DejaVu faces:
// the extent is the one the font file gives, and the ink stays inside it.
TEST(PeripheryPixels, RealFontsAreMeasuredFromTheirFilesAndDrawnInsideTheirExtent)
{
    const std::string folder = Q7_SYSTEM_FONT_FOLDER;
    struct Case {
        const char* face;
        int weight;
        DWORD pitchAndFamily;
        const char* file;
    };
    // Each row pairs a request with the file expected to serve it. The last face does not exist,
    // so its roman family alone has to lead to the serif file.
    const Case cases[] = {
        {"Arial", FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "DejaVuSans.ttf"},
        {"Arial", FW_BOLD, VARIABLE_PITCH | FF_SWISS, "DejaVuSans-Bold.ttf"},
        {"Times New Roman", FW_NORMAL, VARIABLE_PITCH | FF_ROMAN, "DejaVuSerif.ttf"},
        {"Courier New", FW_NORMAL, FIXED_PITCH | FF_MODERN, "DejaVuSansMono.ttf"},
        {"NoSuchFace", FW_NORMAL, FF_ROMAN, "DejaVuSerif.ttf"},
    };
    Target target;
    ASSERT_TRUE(target.make()) << SDL_GetError();
    registerControlClasses();
    for (const Case& c : cases) {
        const HFONT font = createFont(16, 0, 0, 0, c.weight, 0, 0, 0, 0, 0, 0, 0, c.pitchAndFamily, c.face);
        const SIZE extent = getTextExtentOf(font, "MiWl");
        EXPECT_EQ(extent.cx, advanceOf(folder + "/" + c.file, "MiWl", 16)) << c.face << " " << c.weight;
        EXPECT_EQ(extent.cy, 16) << c.face;

        const HWND bar = createWindowEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, Target::width, Target::height,
                                        nullptr, nullptr, nullptr, nullptr);
        const HWND text = createWindowEx(0, "static", "MiWl", WS_CHILD | WS_VISIBLE, 10, 20, 100, 30, bar,
                                         reinterpret_cast<HMENU>(3), nullptr, nullptr);
        sendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        // All cases share one target; without this, ink from the previous font would be counted
        // for this one.
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(paintPeriphery(Target::width, Target::height).rendered);
        // Starting values that any ink replaces. If nothing is drawn, right - left is -1 - 128 =
        // -129 and the span check below fails.
        int left = Target::width, right = -1, outside = 0;
        for (int y = 0; y < Target::height; ++y)
            for (int x = 0; x < Target::width; ++x) {
                if (Target::pixelAt(x, y) == 0)
                    continue;
                // The box starts at the control's corner, (10, 20). One column past its width is
                // tolerated, while the rows must stay within 20 to 35 for a 16-pixel extent.
                if (x < 10 || x > 10 + extent.cx || y < 20 || y >= 20 + extent.cy)
                    ++outside;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_EQ(outside, 0) << c.face << ": ink outside the measured box";
        // The other half of the test: small or clipped text would stay inside the box too. For an
        // extent of 40 the ink must span more than 30 columns.
        EXPECT_GT(right - left, extent.cx * 3 / 4) << c.face << ": the text spans its extent";
        destroyWindow(bar);
        deleteObject(font);
    }
}

} // namespace
