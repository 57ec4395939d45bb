/*
 * Maps HWND values to WindowData, keeps the top-level windows in front-to-back order and ties them
 * to SDL windows. Handles are numbers from a counter and not pointers, so one that has been erased
 * is simply not found. addWindow() and eraseWindow() change the registry under its mutex, but
 * lookups other than isLiveWindow() take no lock and belong on the thread that makes the changes.
 * SDL video starts on first need through sdlVideoReady(), and a WindowData can exist without an
 * SDL window.
 */
#include "platform/win/detail/WindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <SDL.h>

#include "platform/win/SdlWindow.h"

namespace win::detail {
namespace {

struct Registry {
    std::mutex mutex;   // guards windows against isLiveWindow on other threads
    // The unique_ptr keeps a WindowData at one address when the map grows, so a pointer from
    // findWindow() holds until that window is erased.
    std::unordered_map<std::uintptr_t, std::unique_ptr<WindowData>> windows;
    std::vector<HWND> topLevel;
    // Grows by 0x10 for each window and is not wound back on erase: 0x10000, then 0x10010.
    std::uintptr_t nextId = 0x10000;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::uintptr_t key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

int videoState = 0;   // 0 untried, 1 started, -1 failed

} // namespace

WindowData* findWindow(HWND window)
{
    if (!window)
        return nullptr;
    Registry& r = registry();
    const auto it = r.windows.find(key(window));
    return it == r.windows.end() ? nullptr : it->second.get();
}

bool isLiveWindow(HWND window)
{
    if (!window)
        return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.windows.count(key(window)) != 0;
}

WindowData* findWindowBySdlId(std::uint32_t id)
{
    if (id == 0)
        return nullptr;
    // createDesktopWindow() refuses windows with a parent, so only the top-level list needs
    // searching.
    for (HWND h : registry().topLevel) {
        WindowData* w = findWindow(h);
        if (w && w->sdlId == id)
            return w;
    }
    return nullptr;
}

const std::vector<HWND>& topLevelWindows() { return registry().topLevel; }

HWND addWindow(std::unique_ptr<WindowData> window)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const HWND handle = reinterpret_cast<HWND>(r.nextId);
    r.nextId += 0x10;
    // Set before the move below, after which window is empty.
    window->handle = handle;
    if (!window->parent)
        r.topLevel.insert(r.topLevel.begin(), handle);
    r.windows.emplace(key(handle), std::move(window));
    return handle;
}

void eraseWindow(HWND window)
{
    Registry& r = registry();
    // Declared outside the locked block so that the WindowData is destroyed after the mutex is
    // released; its destructor does not run under the lock.
    std::unique_ptr<WindowData> gone;
    {
        std::lock_guard lock(r.mutex);
        const auto it = r.windows.find(key(window));
        if (it == r.windows.end())
            return;
        gone = std::move(it->second);
        r.windows.erase(it);
        std::erase(r.topLevel, window);
    }
}

// Moves a window to the front of the list, or to the back; a child or unknown window is not in the
// list and changes nothing.
void raiseTopLevel(HWND window, bool toBottom)
{
    std::vector<HWND>& list = registry().topLevel;
    const auto it = std::find(list.begin(), list.end(), window);
    if (it == list.end())
        return;
    list.erase(it);
    if (toBottom)
        list.push_back(window);
    else
        list.insert(list.begin(), window);
}

POINT clientOrigin(const WindowData& window)
{
    POINT p{window.x, window.y};
    // Adds up positions along the parents: a child at (10, 20) in a window at (100, 50) gives
    // (110, 70). A parent that is gone ends the walk with the sum so far.
    for (const WindowData* w = &window; w->parent;) {
        w = findWindow(w->parent);
        if (!w)
            break;
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

bool isEffectivelyVisible(const WindowData& window)
{
    // One hidden ancestor is enough for false. A null parent makes findWindow() return null, which
    // ends the loop.
    for (const WindowData* w = &window; w; w = findWindow(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return false;
    }
    return true;
}

bool sdlVideoReady()
{
    // Tested before videoState, so video started elsewhere counts even after a failure here.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // A failed start is remembered and not tried again.
    if (videoState < 0)
        return false;
    // Closing the last window is the window's own business (WM_CLOSE), not a request to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    videoState = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
    if (videoState > 0)
        applyCursorVisibility();
    return videoState > 0;
}

bool sdlHasDesktop()
{
    if (!sdlVideoReady())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool headlessDisplaySize(int& width, int& height)
{
    const char* given = std::getenv("Q7_HEADLESS_DISPLAY");
    if (!given || !*given || !sdlVideoReady() || sdlHasDesktop())
        return false;
    int w = 0, h = 0;
    char tail = 0;
    // The %c catches trailing text: "1280x720" converts two items and passes, "1280x720p" converts
    // three and is refused. The caller's width and height stay untouched on failure.
    if (std::sscanf(given, "%dx%d%c", &w, &h, &tail) != 2 || w < 640 || h < 480 || w > 8192 || h > 8192)
        return false;
    width = w;
    height = h;
    return true;
}

void createDesktopWindow(WindowData& window, bool openGl)
{
    if (window.sdl || window.parent || !sdlVideoReady())
        return;
    Uint32 sdlFlags = SDL_WINDOW_HIDDEN;
    // WS_POPUP takes precedence: a popup with a thick frame becomes borderless, not resizable.
    if (window.style & WS_POPUP)
        sdlFlags |= SDL_WINDOW_BORDERLESS;
    else if (window.style & WS_THICKFRAME)
        sdlFlags |= SDL_WINDOW_RESIZABLE;
    if (openGl)
        sdlFlags |= SDL_WINDOW_OPENGL;
    // A width or height of 0 is raised to 1 for SDL only; the WindowData keeps its own value.
    window.sdl = SDL_CreateWindow(window.title.c_str(), window.x, window.y, std::max(1, window.width),
                                  std::max(1, window.height), sdlFlags);
    window.sdlId = window.sdl ? SDL_GetWindowID(window.sdl) : 0;
}

void destroyDesktopWindow(WindowData& window)
{
    if (window.sdl)
        SDL_DestroyWindow(window.sdl);
    // Must be cleared, since createDesktopWindow() does nothing while sdl is set.
    window.sdl = nullptr;
    window.sdlId = 0;
}

void syncDesktopWindow(WindowData& window)
{
    if (!window.sdl)
        return;
    int x = 0;
    int y = 0;
    // Asks SDL first and sends a move or resize only where the values differ.
    SDL_GetWindowPosition(window.sdl, &x, &y);
    if (x != window.x || y != window.y)
        SDL_SetWindowPosition(window.sdl, window.x, window.y);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window.sdl, &w, &h);
    if (w != std::max(1, window.width) || h != std::max(1, window.height))
        SDL_SetWindowSize(window.sdl, std::max(1, window.width), std::max(1, window.height));
}

} // namespace win::detail

namespace win {

bool hasDisplay()
{
    return detail::sdlHasDesktop();
}

SDL_Window* sdlWindowOf(HWND window)
{
    const detail::WindowData* w = detail::findWindow(window);
    return w ? w->sdl : nullptr;
}

SDL_Window* sdlOpenGlWindowOf(HWND window)
{
    detail::WindowData* w = detail::findWindow(window);
    if (!w || w->parent || !detail::sdlVideoReady())
        return nullptr;
    if (w->sdl && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_OPENGL))
        return w->sdl;
    // The window lacks the OpenGL flag, so it is replaced by a new one; SDL_Window pointers and
    // ids taken earlier no longer apply.
    detail::destroyDesktopWindow(*w);
    detail::createDesktopWindow(*w, true);
    const bool openGl = w->sdl != nullptr;
    // Without OpenGL a plain window takes its place, so the HWND can still be shown although null
    // is returned.
    if (!openGl)
        detail::createDesktopWindow(*w, false);
    // The replacement was created hidden, so a visible window has to be shown again.
    if (w->sdl && (w->style & WS_VISIBLE)) {
        SDL_ShowWindow(w->sdl);
        SDL_RaiseWindow(w->sdl);
    }
    return openGl ? w->sdl : nullptr;
}

} // namespace win
