#pragma once
// The single input and drawing hub of the gump library: turns window messages into gump events,
// synthesizes clicks, double clicks and holds from the recent history, queues the events in a ring
// and delivers them to their target, to the gump holding the input grab or to the top root gump.
// Keeps the stack of at most five root gumps and draws them.

#include <array>
#include <cstdint>
#include <functional>

#include "Gumps/GumpEvent.h"
#include "Gumps/GumpId.h"
#include "Gumps/GumpList.h"
#include "core/Rect.h"
#include "platform/win/WinTypes.h"

class Gump;
class WorldView;

class GumpDispatcher {
public:
    static constexpr int RingSize = 32;
    static constexpr int MaxRoots = 5;

    GumpDispatcher();
    virtual ~GumpDispatcher();
    GumpDispatcher(const GumpDispatcher&) = delete;
    GumpDispatcher& operator=(const GumpDispatcher&) = delete;

    // 1 when the message was taken, 0 otherwise; for WM_SYSKEYDOWN and WM_SYSKEYUP the default
    // window procedure's answer.
    virtual int translateMessage(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // Delivers every pending event; answers 0.
    virtual int run();

    // Takes ownership of the gump as the new top root; ignored when five roots are stacked.
    void pushGump(Gump* gump);
    // Deletes the top root with its tree.
    void popGump();
    // Deletes every root gump.
    void removeAllRoots();
    Gump* getTopGump() const { return top_ >= 0 ? roots_[top_] : nullptr; }
    int rootCount() const { return top_ + 1; }

    // Posts a translated input event with click synthesis; 1 when it synthesized an event.
    int post(const GumpEvent& event);
    // Appends a gump-made event unchanged.
    void postNotify(const GumpEvent& event);
    void drawGumps(const Rect* clip);
    // path holds count + 1 ids: a root id, then a kind and serial per level.
    Gump* findGumpByPath(const GumpId* path, int count) const;
    // Pending events aimed at the gump go the default route instead.
    void purgeTarget(const Gump* gump);
    // The gump is deleted after the event being delivered.
    void deferDelete(Gump* gump);
    void suspendTop();
    void resumeTop();
    // Runs the gump modally over a blocker root until it closes, pumping window messages in the
    // meantime; answers the key of the last notification the blocker got, or the gump itself
    // when none came (null for a null gump or when no root can be pushed). A quit message ends
    // the run and is posted again for the main loop.
    std::intptr_t runModal(Gump* gump);

    // Window pixels to gump space through the view's scale factors; none: no scaling.
    void setWorldView(const WorldView* view) { view_ = view; }
    // Called with true on WM_SETFOCUS and false on WM_KILLFOCUS.
    void setFocusHandler(std::function<void(bool)> handler) { focusHandler_ = std::move(handler); }
    bool hasFocusHandler() const { return focusHandler_ != nullptr; }

    // The events not yet delivered, oldest first.
    int pendingCount() const { return (write_ - read_ + RingSize) % RingSize; }
    const GumpEvent& pending(int n) const { return ring_[(read_ + n) % RingSize]; }
    // Drops the oldest pending event undelivered; false when none was pending.
    bool removePending();
    // The event being delivered.
    const GumpEvent& currentEvent() const { return current_; }

    // The system's double-click time in milliseconds.
    std::uint32_t doubleClickTime = 500;
    // The system time source (milliseconds); replaced by tests.
    std::function<std::uint32_t()> clock;
    // The last pointer position, in gump space.
    std::int32_t lastPointerX = 0;
    std::int32_t lastPointerY = 0;

private:
    int postAt(const GumpEvent& event, std::uint32_t time);
    void postIdle();
    void append(const GumpEvent& event);
    // Index of the newest event before index (exclusive) that is neither idle nor a pointer move;
    // -1 when the search comes back to the write position.
    int previousInput(int index) const;
    std::uint32_t readModifiers() const;
    void deleteDeferred();

    bool initialised_ = false;
    std::array<GumpEvent, RingSize> ring_{};
    int read_ = 0;
    int write_ = 0;
    GumpEvent current_;
    GumpEvent last_;
    std::uint32_t lastTime_ = 0;
    std::array<Gump*, MaxRoots> roots_{};
    Gump* suspended_ = nullptr;
    GumpList deferred_;
    int top_ = -1;
    const WorldView* view_ = nullptr;
    std::function<void(bool)> focusHandler_;
};

// The one dispatcher; published by the constructor and by each run.
extern GumpDispatcher* gumpDispatcher;

// The gump fonts.
void loadGumpFonts();
void freeGumpFonts();
