#pragma once
// The base of every on-screen interface element: a rectangle in its parent's coordinates (right
// and bottom exclusive) with an owned list of children, an event mask, an optional list of
// accepted keys, a focused child and an off-screen surface it is rendered into. Events reach a
// gump through handleEvent, which routes them down the tree to its children and its own handlers.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Gumps/GumpEvent.h"
#include "Gumps/GumpId.h"
#include "Gumps/GumpList.h"
#include "Gumps/GumpSurface.h"
#include "core/DList.h"
#include "core/Rect.h"

class Gump : public DList {
public:
    // State bits.
    static constexpr std::uint32_t Visible = 0x1;
    static constexpr std::uint32_t RoutesToChildren = 0x2;
    // The focus value that offers events to the children by position.
    static Gump* const FocusByPosition;
    // The event mask of most gumps: every type but idle.
    static constexpr std::uint32_t AllButIdle = 0xFFFFFFFEu;

    Gump(const GumpId& identity, Gump* parent, std::uint32_t mask);
    // A root gump with id 0 that takes every event but idle.
    Gump();
    ~Gump() override;

    virtual int onIdle(GumpEvent* event);
    virtual int onMouse(GumpEvent* event);
    virtual int onMouseLeave(GumpEvent* event);
    virtual int onActivate(GumpEvent* event);
    virtual int onKey(GumpEvent* event);
    virtual int onChar(GumpEvent* event);
    virtual int onCommand(GumpEvent* event);
    virtual int reservedQuery();
    virtual int accepts(int value);
    virtual void hide();
    virtual void show();
    // Draws the gump with its top-left at (x, y) of the current canvas.
    virtual void draw(const Rect* clip, int x, int y);
    virtual void drawChildren(const Rect* clip, int x, int y);
    virtual void invalidate(const Rect* area);
    // Routes the event (x, y in the parent's coordinates); nonzero when it was taken.
    virtual int handleEvent(GumpEvent* event, int routed);
    virtual bool containsPoint(const GumpEvent* event);
    virtual bool isTransparentAt(int x, int y, int frame);
    virtual bool isBeingDragged();
    virtual void close();
    virtual void reservedHook1();
    virtual void reservedHook2();
    virtual int needsRedraw();

    // Keys up to the first 0: appended to the key list, adding the key and character bits to the
    // mask; an empty list (first 0) clears the list and both bits. {-1} accepts every key.
    void setKeys(std::initializer_list<int> keys);
    bool acceptsKey(const GumpEvent* event) const;
    void grabInput();
    void releaseInput();
    // Answers the previous focus.
    Gump* setFocus(Gump* focused);
    bool raiseChild(Gump* child);
    Gump* hitTest(int x, int y);
    Gump* hitTestExcluding(int x, int y, const Gump* excluded, int excludedKind);
    // Unlinks a child onto the dispatcher's deferred-delete list; false for a gump that is none.
    bool detachChild(Gump* child);
    void reparent(Gump* child, Gump* newParent);
    void moveTo(int x, int y);
    void moveBy(int dx, int dy);
    void pushState(std::uint32_t s);
    void popState();
    std::uint32_t visibility() const { return state & 3u; }
    bool pollRedraw();
    void postEvent(const GumpEvent& event);
    // Posts a notification to the parent: key = code, x = value, source this gump.
    void notifyParent(int code, int value);
    // Redraws: invalidate over the gump's rectangle.
    void redraw() { invalidate(&rect); }
    bool anyChildAccepts(int value);

    std::uint32_t kind() const { return id >> 16; }
    bool guardValid() const { return guard == ~id; }
    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }

    // The gump holding the input grab, or null.
    static Gump* grabbingGump();
    // The gump that last received a mouse event as its source.
    static Gump* lastMouseGump();

    std::uint32_t id = 0;
    std::uint32_t guard = ~0u;
    std::int32_t tag = 0;
    GumpList children;
    Gump* parent = nullptr;
    std::uint32_t eventMask = 0;
    Rect rect{0, 0, 0, 0};
    std::uint32_t state = Visible | RoutesToChildren;
    std::vector<std::int32_t> keys;   // empty: no key list
    Gump* focus = FocusByPosition;
    std::uint8_t layer = 0;
    std::uint8_t dragging = 0;
    GumpSurface surface;
    std::int32_t dirty = 1;
    std::uint8_t handledByChild = 0;

private:
    static Gump* grabbing_;
    static Gump* lastMouse_;
};
