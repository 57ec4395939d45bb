#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/win/Controls.h"
#include "platform/win/PeripheryPainter.h"
#include "platform/win/Window.h"

namespace {

using namespace win;

// A pop-up text window drawn into an off-screen target: its fill colour where no text is.
TEST(PeripheryPixels, PopupIsFilledWithItsColour)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Kept for the whole run, as the drawing device keeps its own.
    static SDL_Window* hidden = SDL_CreateWindow("painter", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(hidden, nullptr) << SDL_GetError();
    static SDL_GLContext context = SDL_GL_CreateContext(hidden);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    SDL_GL_MakeCurrent(hidden, context);

    constexpr int width = 128, height = 96;
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    registerControlClasses();
    const HWND popup =
        createWindowEx(0, "static", "x", WS_POPUP | WS_BORDER, 20, 30, 60, 20, nullptr, nullptr, nullptr, nullptr);
    setWindowFill(popup, RGB(255, 255, 128));
    showWindow(popup, SW_SHOW);
    const PeripheryFrame frame = paintPeriphery(width, height);
    EXPECT_TRUE(frame.rendered);

    auto pixelAt = [&](int x, int y) {
        unsigned char rgba[4] = {};
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (rgba[0] << 16) | (rgba[1] << 8) | rgba[2];
    };
    EXPECT_EQ(pixelAt(70, 45), 0xFFFF80) << "inside, away from the text";
    EXPECT_EQ(pixelAt(20, 30), 0x000000) << "the border";
    EXPECT_EQ(pixelAt(100, 45), 0x000000) << "outside";

    destroyWindow(popup);
    shutdownPeriphery();
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
}

} // namespace
