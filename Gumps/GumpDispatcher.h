#pragma once
// The single input dispatcher: turns window messages into gump events and delivers them to the gump
// tree. For now it keeps the root gumps and the screen rectangle and consumes no message.

#include <vector>

#include "core/Rect.h"
#include "platform/win/WinTypes.h"

class Gump;

class GumpDispatcher {
public:
    GumpDispatcher();
    ~GumpDispatcher();
    GumpDispatcher(const GumpDispatcher&) = delete;
    GumpDispatcher& operator=(const GumpDispatcher&) = delete;

    // Nonzero when the message was consumed.
    int translateMessage(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // Delivers the queued events.
    void run();

    Gump* getTopGump() const { return roots_.empty() ? nullptr : roots_.back(); }
    // Takes ownership of the gump as the new top root.
    void pushGump(Gump* gump);
    // Deletes every root gump.
    void removeAllRoots();
    void setScreenRect(int left, int top, int right, int bottom);
    const Rect& screenRect() const { return screen_; }

private:
    std::vector<Gump*> roots_;
    Rect screen_;
};

// Published by the constructor.
extern GumpDispatcher* gumpDispatcher;

// The gump fonts.
void loadGumpFonts();
void freeGumpFonts();
