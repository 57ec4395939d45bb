#include "Gumps/GumpDispatcher.h"

#include "Gumps/Gump.h"

GumpDispatcher* gumpDispatcher = nullptr;

GumpDispatcher::GumpDispatcher()
{
    gumpDispatcher = this;
}

GumpDispatcher::~GumpDispatcher()
{
    removeAllRoots();
    if (gumpDispatcher == this)
        gumpDispatcher = nullptr;
}

int GumpDispatcher::translateMessage(win::HWND, win::UINT, win::WPARAM, win::LPARAM)
{
    return 0;
}

void GumpDispatcher::run()
{
}

void GumpDispatcher::pushGump(Gump* gump)
{
    if (gump)
        roots_.push_back(gump);
}

void GumpDispatcher::removeAllRoots()
{
    while (!roots_.empty()) {
        Gump* gump = roots_.back();
        roots_.pop_back();
        delete gump;
    }
}

void GumpDispatcher::setScreenRect(int left, int top, int right, int bottom)
{
    screen_ = Rect{left, top, right, bottom};
}

void loadGumpFonts()
{
}

void freeGumpFonts()
{
}
