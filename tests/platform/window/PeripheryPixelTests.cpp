#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/detail/DialogFonts.h"
#include "platform/win/PeripheryPainter.h"
#include "platform/win/Window.h"

namespace {

using namespace win;

// An off-screen colour target of 128 x 96 on a GL context kept for the whole run, as the drawing
// device keeps its own.
struct Target {
    static constexpr int width = 128, height = 96;
    GLuint fbo = 0, colour = 0;

    bool make()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        static SDL_Window* hidden = SDL_CreateWindow("painter", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!hidden)
            return false;
        static SDL_GLContext context = SDL_GL_CreateContext(hidden);
        if (!context)
            return false;
        SDL_GL_MakeCurrent(hidden, context);
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
    ~Target()
    {
        shutdownPeriphery();
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
    }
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
    sendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    EXPECT_EQ(reinterpret_cast<HFONT>(sendMessage(text, WM_GETFONT, 0, 0)), font);
    ASSERT_TRUE(paintPeriphery(Target::width, Target::height).rendered);
    int lit = 0;
    for (int i = 0; i < 2; ++i) {
        const unsigned char* rows = detail::fixedGlyph("HW"[i]);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool on = (rows[y] & (0x80 >> x)) != 0;
                lit += on;
                EXPECT_EQ(Target::pixelAt(10 + 8 * i + x, 20 + y) != 0, on) << "HW"[i] << " row " << y << " column " << x;
            }
    }
    EXPECT_GT(lit, 10) << "the glyphs are not blank";
    EXPECT_EQ(Target::pixelAt(10, 29), 0) << "nothing below the 8 rows";
    destroyWindow(bar);
    EXPECT_TRUE(deleteObject(font));
}

} // namespace
