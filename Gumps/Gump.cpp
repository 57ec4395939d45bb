#include "Gumps/Gump.h"

#include <cassert>
#include <cstdint>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"

Gump* const Gump::FocusByPosition = reinterpret_cast<Gump*>(std::intptr_t(-1));
Gump* Gump::grabbing_ = nullptr;
Gump* Gump::lastMouse_ = nullptr;

Gump::Gump(const GumpId& identity, Gump* parentGump, std::uint32_t mask)
    : id(identity.id), guard(identity.guard), tag(identity.tag), parent(parentGump), eventMask(mask)
{
    if (parent)
        parent->children.append(this);
}

Gump::Gump() : Gump(GumpId(0), nullptr, AllButIdle)
{
}

Gump::~Gump()
{
    // Events still aimed at a deleted gump (its whole tree can go with a popped root) take the
    // default route instead.
    if (gumpDispatcher)
        gumpDispatcher->purgeTarget(this);
    releaseInput();
    if (lastMouse_ == this)
        lastMouse_ = nullptr;
    keys.clear();
    surface.release();
    // children (an owned list) deletes every child
}

// The base gump takes no idle event: nothing of its own moves with time.
int Gump::onIdle(GumpEvent*) { return 0; }
// The base gump takes no mouse event: it passes to what lies under the gump.
int Gump::onMouse(GumpEvent*) { return 0; }
// The base gump keeps no hover state for the pointer to end by leaving.
int Gump::onMouseLeave(GumpEvent*) { return 0; }
// The base gump takes no notification its children post.
int Gump::onActivate(GumpEvent*) { return 0; }
// The base gump takes no key of its key list.
int Gump::onKey(GumpEvent*) { return 0; }
// The base gump takes no typed character.
int Gump::onChar(GumpEvent*) { return 0; }
// The base gump has no command of its own (a command event counts as taken whatever it answers).
int Gump::onCommand(GumpEvent*) { return 0; }
// A slot with no behaviour and no caller: it answers 0 and no gump overrides it.
int Gump::reservedQuery() { return 0; }
// The base gump accepts no value its parent offers.
int Gump::accepts(int) { return 0; }
// A slot with no behaviour and no caller.
void Gump::reservedHook1() {}
// A slot with no behaviour and no caller.
void Gump::reservedHook2() {}
// The base gump does not animate: nothing forces it to render again.
int Gump::needsRedraw() { return 0; }
// The base gump is opaque over its whole rectangle.
bool Gump::isTransparentAt(int, int, int) { return false; }
bool Gump::isBeingDragged() { return dragging != 0; }

void Gump::hide()
{
    if (state & Visible)
        pushState(0);
}

void Gump::show()
{
    while (state != 0 && !(state & Visible))
        popState();
}

void Gump::draw(const Rect* clip, int x, int y)
{
    drawChildren(clip, x, y);
}

void Gump::drawChildren(const Rect* clip, int x, int y)
{
    for (Gump* child = children.first(); child; child = GumpList::after(child)) {
        if (!(child->state & Visible))
            continue;
        if (surface.mode != 0 || child->surface.mode != 1) {
            child->draw(clip, x + child->rect.left, y + child->rect.top);
        } else if (child->pollRedraw()) {
            child->surface.render(*child);
        }
    }
}

void Gump::invalidate(const Rect*)
{
    dirty = 1;
}

bool Gump::containsPoint(const GumpEvent* event)
{
    return event->x >= rect.left && event->x < rect.right && event->y >= rect.top && event->y < rect.bottom;
}

int Gump::handleEvent(GumpEvent* event, int routed)
{
    handledByChild = 0;
    const bool routing = routed && focus != nullptr;
    const bool inside = (event->type & GumpEvent::PointFree) != 0 || containsPoint(event);
    const bool parentFocusesOther = !parent || parent->focus != this;

    if (routing && (state & RoutesToChildren)) {
        event->x -= rect.left;
        event->y -= rect.top;
        if (focus != FocusByPosition) {
            Gump* focused = focus;
            if (focused->handleEvent(event, 1))
                children.moveToEnd(focused);
            if (focused != this)
                handledByChild = 1;
            event->x += rect.left;
            event->y += rect.top;
            return 1;
        }
        if (!inside && parentFocusesOther) {
            event->x += rect.left;
            event->y += rect.top;
            return 0;
        }
        for (Gump* child = children.last(); child; child = GumpList::before(child)) {
            assert(child->guardValid());
            if (child->handleEvent(event, 1)) {
                children.moveToEnd(child);
                handledByChild = 1;
                event->x += rect.left;
                event->y += rect.top;
                return 1;
            }
        }
        event->x += rect.left;
        event->y += rect.top;
    }

    if (!(state & Visible) || (event->type & eventMask) == 0)
        return 0;
    if (!event->source)
        event->source = this;

    const std::uint32_t type = event->type;
    if (type & GumpEvent::MouseTypes) {
        if (event->source == this) {
            if (lastMouse_ && lastMouse_ != this && (lastMouse_->eventMask & GumpEvent::Leave)) {
                GumpEvent leave = *event;
                leave.target = lastMouse_;
                leave.source = this;
                lastMouse_->onMouseLeave(&leave);
            }
            lastMouse_ = this;
        }
        return onMouse(event);
    }
    switch (type) {
    case GumpEvent::Idle:
        return onIdle(event);
    case GumpEvent::Key:
        return acceptsKey(event) ? onKey(event) : 0;
    case GumpEvent::Notify:
        return onActivate(event);
    case GumpEvent::Command:
        onCommand(event);
        return 1;
    case GumpEvent::Char:
        return onChar(event);
    default:
        return 0;
    }
}

void Gump::close()
{
    if (gumpDispatcher)
        gumpDispatcher->purgeTarget(this);
    if (parent)
        parent->detachChild(this);
}

void Gump::setKeys(std::initializer_list<int> list)
{
    std::vector<std::int32_t> added;
    for (int key : list) {
        if (key == 0)
            break;
        added.push_back(key);
    }
    if (added.empty()) {
        keys.clear();
        eventMask &= ~(GumpEvent::Key | GumpEvent::Char);
        return;
    }
    keys.insert(keys.end(), added.begin(), added.end());
    eventMask |= GumpEvent::Key | GumpEvent::Char;
}

bool Gump::acceptsKey(const GumpEvent* event) const
{
    if (keys.empty())
        return false;
    if (keys.front() == -1)
        return true;
    for (std::int32_t key : keys) {
        if (key == event->key)
            return true;
    }
    return false;
}

void Gump::grabInput()
{
    if (!grabbing_)
        grabbing_ = this;
}

void Gump::releaseInput()
{
    if (grabbing_ == this)
        grabbing_ = nullptr;
}

Gump* Gump::grabbingGump()
{
    return grabbing_;
}

Gump* Gump::lastMouseGump()
{
    return lastMouse_;
}

Gump* Gump::setFocus(Gump* focused)
{
    Gump* previous = focus;
    focus = focused;
    Gump* link = (focused != nullptr && focused != FocusByPosition) ? this : focused;
    for (Gump* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        ancestor->focus = link;
        if (link != nullptr && link != FocusByPosition)
            link = ancestor;
    }
    return previous;
}

bool Gump::raiseChild(Gump* child)
{
    return children.moveToEnd(child);
}

Gump* Gump::hitTest(int x, int y)
{
    return hitTestExcluding(x, y, nullptr, -1);
}

Gump* Gump::hitTestExcluding(int x, int y, const Gump* excluded, int excludedKind)
{
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom || !(state & Visible))
        return nullptr;
    if (state & RoutesToChildren) {
        for (Gump* child = children.last(); child; child = GumpList::before(child)) {
            if (Gump* hit = child->hitTestExcluding(x - rect.left, y - rect.top, excluded, excludedKind))
                return hit;
        }
    }
    if (this == excluded || (excludedKind >= 0 && kind() == static_cast<std::uint32_t>(excludedKind)))
        return nullptr;
    if (isTransparentAt(x - rect.left, y - rect.top, -1))
        return nullptr;
    return this;
}

bool Gump::detachChild(Gump* child)
{
    if (!children.remove(child)) {
        gumps::logMessage("Badness happened - child gump couldn't be removed.\n\nBe sad.");
        return false;
    }
    // A focus left on a detached child would route events to a deleted gump.
    if (focus == child)
        setFocus(FocusByPosition);
    if (gumpDispatcher)
        gumpDispatcher->deferDelete(child);
    else
        delete child;
    return true;
}

void Gump::reparent(Gump* child, Gump* newParent)
{
    if (!newParent || !children.remove(child))
        return;
    child->parent = newParent;
    newParent->children.append(child);
}

void Gump::moveTo(int x, int y)
{
    rect.moveTo(x, y);
    surface.moveTo(x, y);
}

void Gump::moveBy(int dx, int dy)
{
    moveTo(rect.left + dx, rect.top + dy);
}

void Gump::pushState(std::uint32_t s)
{
    state = (state << 2) | (s & 3u);
    surface.setVisible((s & Visible) != 0);
}

void Gump::popState()
{
    state >>= 2;
    surface.setVisible((state & Visible) != 0);
}

bool Gump::pollRedraw()
{
    bool redraw = dirty != 0;
    dirty = 0;
    for (Gump* child = children.first(); child && !redraw; child = GumpList::after(child))
        redraw = child->dirty != 0;
    if (redraw) {
        for (Gump* child = children.first(); child; child = GumpList::after(child))
            child->dirty = 0;
        return true;
    }
    return needsRedraw() != 0;
}

void Gump::postEvent(const GumpEvent& event)
{
    if (gumpDispatcher)
        gumpDispatcher->postNotify(event);
}

void Gump::notifyParent(int code, int value)
{
    postEvent(GumpEvent(GumpEvent::Notify, value, 0, code, this, parent, 0));
}

bool Gump::anyChildAccepts(int value)
{
    for (Gump* child = children.first(); child; child = GumpList::after(child)) {
        if (child->accepts(value))
            return true;
    }
    return false;
}
