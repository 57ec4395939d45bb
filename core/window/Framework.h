#pragma once
// Framework start-up and shut-down and the framework's process-wide state. Main thread only,
// except moviePlaying.

#include <atomic>
#include <cstdint>

#include "platform/win/WinTypes.h"

namespace win {
struct LOGPALETTE;
}

// Starts the framework: the show command of every framework window, the control-id range
// (a negative firstId or idCount gives 0, 0), the stock pens and brushes, the seven window classes,
// and the control-binding free list (built only the first time). Call once before any framework
// window is created.
void initFramework(win::HINSTANCE instance, int showCmd, int firstId, int idCount, int iconId, int options);
// Deletes the stock pens and brushes. The window classes stay registered.
void shutdownFramework();
// The next control identifier of the cyclic range.
int nextControlId();
// Reports the optional 3D-controls library absent: ctl3dLoaded stays 0.
void loadCtl3d();
void createStockObjects();

extern win::HINSTANCE frameworkInstance;
extern std::int32_t showCommand;
extern win::HICON appIcon;
// The first top-level framework window ever created; never cleared.
extern win::HWND mainWindow;
// Palette that windows with the palette flag use; set by the game set-up, not owned here.
extern const win::LOGPALETTE* frameworkPalette;
// Time stamp of the last message the pump retrieved.
extern std::int32_t lastMessageTime;
extern std::int32_t ctl3dLoaded;
// Set by the movie player while a full-screen movie plays; the pump then waits for messages.
extern std::atomic<std::int32_t> moviePlaying;

// Pens and brushes by the 16-colour table: 0 black, 15 white (stock), 1 to 14 solid colours.
constexpr int StockColourCount = 16;
extern win::HPEN stockPens[StockColourCount];
extern win::HBRUSH stockBrushes[StockColourCount];
extern const win::COLORREF stockColours[StockColourCount];

// Dialogs that take keyboard and mouse messages through the dialog manager.
struct ModelessDialogList {
    static constexpr int Capacity = 20;
    win::HWND dialogs[Capacity] = {};
    std::int32_t count = 0;
};
extern ModelessDialogList modelessDialogs;

// The control-binding table's free list: row i links to controlBindingLinks[i], -1 ends it. The head
// is -2 until the first initFramework.
constexpr int ControlBindingRows = 400;
extern std::int32_t controlBindingLinks[ControlBindingRows];
extern std::int32_t controlBindingFreeHead;

// The framework's window class names by class index (0, 1, 2).
extern const char* const frameworkClassNames[3];
