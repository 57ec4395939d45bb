/*
 * Holds the framework's process-wide state and sets it up in initFramework: control identifiers,
 * drawing objects for the 16 colours, window classes and the free list of control bindings. The
 * order there matters, because class registration reads the instance and icon stored before it. A
 * repeated start deletes the old pens and brushes before making new ones and leaves the free list
 * as it is. shutdownFramework releases the bitmap strips and the drawing objects.
 */
#include "core/window/Framework.h"

#include "core/window/BitmapStrips.h"
#include "core/window/KRVApplication.h"
#include "core/window/KRVBar.h"
#include "core/window/KRVTooltip.h"
#include "core/window/KRVWindow.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

win::HINSTANCE frameworkInstance = nullptr;
std::int32_t showCommand = 0;
win::HICON appIcon = nullptr;
win::HWND mainWindow = nullptr;
const win::LOGPALETTE* frameworkPalette = nullptr;
std::int32_t lastMessageTime = 0;
std::int32_t ctl3dLoaded = 0;
std::atomic<std::int32_t> moviePlaying{0};

win::HPEN stockPens[StockColourCount] = {};
win::HBRUSH stockBrushes[StockColourCount] = {};
// A COLORREF keeps red in its lowest byte, so 0x000080 is dark red and 0xFF0000 is blue.
const win::COLORREF stockColours[StockColourCount] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

ModelessDialogList modelessDialogs;

std::int32_t controlBindingLinks[ControlBindingRows] = {};
// -2 means not built yet, as distinct from -1 for an exhausted list, so a later start does not
// relink rows already in use.
std::int32_t controlBindingFreeHead = -2;

const char* const frameworkClassNames[3] = {"KRVBasicClass", "KRVNoRedrawClass", "KRVBlackWindowClass"};

namespace {

struct ControlIdRange {
    std::int32_t first = 0;
    std::int32_t count = 0;
    std::int32_t next = 0;
    std::int32_t remaining = 0;
};
ControlIdRange controlIds;

// Clearing each handle lets a second call skip it, as when initFramework runs again after
// shutdownFramework.
void deleteStockObjects()
{
    for (int i = 0; i < StockColourCount; ++i) {
        if (stockPens[i])
            win::deleteObject(stockPens[i]);
        if (stockBrushes[i])
            win::deleteObject(stockBrushes[i]);
        stockPens[i] = nullptr;
        stockBrushes[i] = nullptr;
    }
}

void registerFrameworkClasses()
{
    struct ClassRow {
        const char* name;
        win::UINT style;
        bool framework;   // the framework window procedure; otherwise the default one
        bool icon;
        int background;   // stock brush index, -1 none
        win::WNDPROC procedure;   // other than the framework window procedure
    };
    static constexpr ClassRow rows[] = {
        {"KRVBarClass", win::CS_DBLCLKS, false, false, win::LTGRAY_BRUSH, &KRVBar::barProc},
        {"KRVWhiteBarClass", win::CS_DBLCLKS, false, false, win::WHITE_BRUSH, &KRVBar::barProc},
        {"KRVNoRedrawBarClass", win::CS_OWNDC | win::CS_DBLCLKS, false, true, -1, &KRVBar::barProc},
        {"KRVBasicClass", win::CS_VREDRAW | win::CS_HREDRAW | win::CS_DBLCLKS, true, true, win::LTGRAY_BRUSH, nullptr},
        {"KRVNoRedrawClass", win::CS_OWNDC | win::CS_DBLCLKS, true, true, -1, nullptr},
        {"KRVToolTipClass", win::CS_SAVEBITS | win::CS_HREDRAW, false, true, win::WHITE_BRUSH, &KRVTooltip::tooltipProc},
        {"KRVBlackWindowClass", win::CS_VREDRAW | win::CS_HREDRAW | win::CS_DBLCLKS, true, true, win::BLACK_BRUSH, nullptr},
    };
    for (const ClassRow& row : rows) {
        win::WNDCLASSA c;
        c.style = row.style;
        c.lpfnWndProc = row.framework ? &KRVWindow::windowProc : row.procedure;
        c.hInstance = frameworkInstance;
        c.hIcon = row.icon ? appIcon : nullptr;
        c.hCursor = win::loadCursor(nullptr, win::IDC_ARROW);
        // With no background brush the system does not erase the window, so windows of such a
        // class must paint their whole area themselves.
        c.hbrBackground = row.background >= 0 ? win::getStockBrush(row.background) : nullptr;
        c.lpszClassName = row.name;
        win::registerClass(c);   // a class registered by an earlier start stays as it is
    }
}

} // namespace

void initFramework(win::HINSTANCE instance, int showCmd, int firstId, int idCount, int iconId, int options)
{
    // The metrics first: reading them starts the desktop connection, which also takes the quit
    // requests (SIGINT, SIGTERM) from then on, before the classes announce a running program.
    theApp.readSystemMetrics();
    // COM has nothing to start here.
    showCommand = showCmd;
    frameworkInstance = instance;
    if (firstId < 0 || idCount < 0)
        controlIds = ControlIdRange{};
    else
        controlIds = ControlIdRange{firstId, idCount, firstId, idCount};
    // There are no icon resources: the classes go without an icon of their own.
    if (iconId >= 0)
        appIcon = nullptr;
    deleteStockObjects();
    createStockObjects();
    registerFrameworkClasses();
    if (options < 0 || (options & 1))
        loadCtl3d();
    if (controlBindingFreeHead == -2) {
        // Row 0 links to row 1, row 1 to row 2 and so on; row 399, the last, gets -1.
        for (int i = 0; i < ControlBindingRows; ++i)
            controlBindingLinks[i] = i + 1 < ControlBindingRows ? i + 1 : -1;
        controlBindingFreeHead = 0;
    }
}

void shutdownFramework()
{
    releaseBitmapStrips();
    deleteStockObjects();
    ctl3dLoaded = 0;
}

// With a first identifier of 100 and a count of 3 the answers are 100, 101, 102 and then 100
// again. The call that finds remaining at 0 hands out the first identifier itself, so next
// restarts at 101 and remaining at 2. After a full round identifiers repeat, whether or not their
// controls still exist.
int nextControlId()
{
    if (controlIds.remaining != 0) {
        --controlIds.remaining;
        return controlIds.next++;
    }
    controlIds.next = controlIds.first + 1;
    controlIds.remaining = controlIds.count - 1;
    return controlIds.first;
}

void loadCtl3d()
{
    // The 3D-controls library does not exist on this platform; the framework runs without it.
}

// Overwrites both tables without freeing what they hold, so deleteStockObjects must run first if
// they are filled. Entries 1 to 14 are created here, while the two ends are borrowed from the
// system.
void createStockObjects()
{
    stockPens[0] = win::getStockPen(win::BLACK_PEN);
    stockBrushes[0] = win::getStockBrush(win::BLACK_BRUSH);
    for (int i = 1; i < StockColourCount - 1; ++i) {
        stockPens[i] = win::createPen(win::PS_SOLID, 1, stockColours[i]);
        stockBrushes[i] = win::createSolidBrush(stockColours[i]);
    }
    stockPens[StockColourCount - 1] = win::getStockPen(win::WHITE_PEN);
    stockBrushes[StockColourCount - 1] = win::getStockBrush(win::WHITE_BRUSH);
}
