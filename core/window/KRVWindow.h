#pragma once
// The framework's window object: owns one window of a framework class and routes its messages to
// handler functions or to its virtual operations. All framework windows share windowProc, which
// finds the object of a window handle through the window table (WindowTables.h).

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/window/KRVControlHost.h"
#include "core/window/KRVCursorStack.h"
#include "platform/win/WinTypes.h"

class KRVBar;

// Option bits of KRVWindow::flags.
constexpr std::uint32_t KRVWindowQuitOnDestroy = 0x01;   // destroying it (without a parent) posts quit 0
constexpr std::uint32_t KRVWindowFullScreen = 0x02;      // placed at 0, 0 with the display's size
constexpr std::uint32_t KRVWindowCascade = 0x04;         // placed off the parent's top child
constexpr std::uint32_t KRVWindowCentred = 0x08;         // centred over its owner
constexpr std::uint32_t KRVWindowMdiChild = 0x10;
constexpr std::uint32_t KRVWindowMdiFrame = 0x20;
constexpr std::uint32_t KRVWindowOwnPalette = 0x80;

// Two signed 32-bit values naming a kind of framework window; the base answers 0, 0.
struct KRVTypeKey {
    std::int32_t first = 0;
    std::int32_t second = 0;
};

class KRVWindow {
public:
    // Nonzero when the handler handled the message (then host.messageResult is the answer).
    using MessageHandler = int (*)(KRVWindow* window, win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                   win::LPARAM lParam);
    // Nonzero when the handler handled the command.
    using CommandHandler = int (*)(KRVWindow* window, win::HWND hwnd, int commandId, int notifyCode,
                                   win::LPARAM lParam);

    KRVWindow();
    KRVWindow(const KRVWindow&) = delete;
    KRVWindow& operator=(const KRVWindow&) = delete;

    // Virtual operations, in this order.
    virtual KRVTypeKey* getTypeKey(KRVTypeKey* out);
    // A 44-byte window placement record (little-endian fields) read from or written to an open
    // file and applied to or taken from the window. Nonzero on success.
    virtual int readPlacement(std::FILE* file);
    virtual int writePlacement(std::FILE* file);
    // Messages and commands when the window was created without handlers; nonzero when handled.
    virtual int handleMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    virtual int handleCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam);
    // The window received WM_DESTROY.
    virtual void onDestroy();
    // Destroys the window; the object must not be deleted from inside its own window procedure.
    virtual ~KRVWindow();

    // Stores the arguments (a negative classIndex keeps classIndex) and creates the window:
    // classIndex -1 or 0 "KRVBasicClass", 1 "KRVNoRedrawClass", 2 "KRVBlackWindowClass". flags: the
    // option bits above; a negative value means 0x01 for the first top-level window of the run, else
    // 0. Answers 1 on success, 0 on failure or while the window is open.
    int create(const char* title, win::WORD menuId, MessageHandler messageHandler, CommandHandler commandHandler,
               int flags, int classIndex);
    // The core of create, with the fields as they stand.
    int createWindow(int flags);
    // Closes the window; nothing when it is not open.
    void destroy();

    // The window handle; null until created.
    win::HWND getWindow() const { return host.window; }

    // Placement helpers. window and owner are window handles; a null owner stands for the display.
    // Each keeps the window on the display and keeps its size.
    static void fitToScreen(win::HWND window);
    void cascadeFromTop();
    static void placeWindowAt(win::HWND window, win::HWND owner, int x, int y);
    static void centreWindowOver(win::HWND window, win::HWND owner);

    // The procedure of the framework's window classes.
    static win::LRESULT windowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // The object whose message is being handled, or null.
    static KRVWindow* currentWindow();

    KRVControlHost host;
    std::int32_t open = 0;               // 1 from the start of creation until destroy
    std::uint32_t flags = 0;
    std::int32_t useVirtualHandlers = 0; // created without handlers: messages go to the virtuals
    std::unique_ptr<KRVCursorStack> cursorStack;
    // Bars of the window, one of each kind; owned by whoever made them.
    KRVBar* bottomBar = nullptr;
    KRVBar* topBar = nullptr;
    KRVBar* verticalScrollBar = nullptr;
    KRVBar* horizontalScrollBar = nullptr;
    KRVBar* rightBar = nullptr;
    KRVBar* paneBar = nullptr;
    MessageHandler messageHandler = nullptr;
    CommandHandler commandHandler = nullptr;
    const char* title = "Untitled";      // borrowed; must outlive the window
    std::uint32_t style = win::WS_OVERLAPPEDWINDOW;
    std::uint32_t exStyle = 0;
    std::int32_t x = win::CW_USEDEFAULT;
    std::int32_t y = win::CW_USEDEFAULT;
    std::int32_t width = win::CW_USEDEFAULT;
    std::int32_t height = win::CW_USEDEFAULT;
    win::HWND parentWindow = nullptr;    // parent or owner
    win::WORD menuId = 0;
    void* createParam = nullptr;
    std::int32_t classIndex = -1;

private:
    win::LRESULT route(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    int dispatchToHandler(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    int dispatchCommand(win::HWND hwnd, int commandId, int notifyCode, win::LPARAM lParam);
};
