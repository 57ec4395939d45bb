/*
 * Window messages enter through translateMessage, become events in gump space and pass to postAt,
 * which appends them to a ring and may add a click, double click or hold. The ring is both queue
 * and history: delivered entries stay readable until overwritten, and previousInput searches them.
 * run drains the queue one event at a time into the gump tree and deletes deferred gumps after
 * each delivery. runModal nests the same loop over a temporary root.
 */
#include "Gumps/GumpDispatcher.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

#include "Gumps/Gump.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/ModalBlocker.h"
#include "core/Canvas.h"
#include "core/window/Framework.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"
#include "scene/WorldView.h"

GumpDispatcher* gumpDispatcher = nullptr;

GumpDispatcher::GumpDispatcher() : clock([] { return static_cast<std::uint32_t>(win::timeGetTime()); })
{
    initialised_ = true;
    lastTime_ = clock();
    gumpDispatcher = this;
}

// The global stays set while the gumps are deleted, so their destructors can still reach the
// dispatcher. The deferred list is emptied last, which also takes in gumps added to it by the
// earlier deletions.
GumpDispatcher::~GumpDispatcher()
{
    if (initialised_) {
        removeAllRoots();
        delete suspended_;
        suspended_ = nullptr;
        initialised_ = false;
        deleteDeferred();
    }
    if (gumpDispatcher == this)
        gumpDispatcher = nullptr;
}

// A refused gump still belongs to the caller. Nothing is returned, so a caller that must know
// compares getTopGump with its gump, as runModal does.
void GumpDispatcher::pushGump(Gump* gump)
{
    if (!gump || top_ >= MaxRoots - 1)
        return;
    roots_[++top_] = gump;
}

void GumpDispatcher::popGump()
{
    if (top_ < 0)
        return;
    Gump* gump = roots_[top_];
    // The slot is emptied and the top lowered before the delete, so a destructor already sees the
    // root below as the top.
    roots_[top_--] = nullptr;
    purgeTarget(gump);
    delete gump;
}

void GumpDispatcher::removeAllRoots()
{
    while (top_ >= 0)
        popGump();
}

void GumpDispatcher::append(const GumpEvent& event)
{
    // Equal indices mean an empty ring, so at most 31 of the 32 slots hold pending events.
    ring_[write_] = event;
    write_ = (write_ + 1) % RingSize;
    // A full ring drops its oldest pending event rather than losing every pending one.
    if (write_ == read_)
        read_ = (read_ + 1) % RingSize;
}

void GumpDispatcher::postNotify(const GumpEvent& event)
{
    append(event);
}

int GumpDispatcher::previousInput(int index) const
{
    // The walk covers delivered events as well as pending ones and looks at 31 slots at most.
    // Slots never written hold default events, whose type is Idle, and are skipped.
    for (int i = (index - 1 + RingSize) % RingSize; i != write_; i = (i - 1 + RingSize) % RingSize) {
        const std::uint32_t type = ring_[i].type;
        if (type != GumpEvent::Idle && type != GumpEvent::Move)
            return i;
    }
    return -1;
}

int GumpDispatcher::post(const GumpEvent& event)
{
    return postAt(event, static_cast<std::uint32_t>(lastMessageTime));
}

// A click is reported only when a later event is Apart, since until then a second press could make
// it a double click. For the left button, down 0x4 and up 0x2 followed by an Apart event give 0x2
// << 2 = 0x8, a click; down, up, down close together give 0x4 << 2 = 0x10, a double click; a down
// followed by an Apart event gives 0x4 << 3 = 0x20, a hold.
int GumpDispatcher::postAt(const GumpEvent& input, std::uint32_t time)
{
    GumpEvent e = input;
    // Unsigned subtraction keeps the interval right when the millisecond counter wraps. A gap of
    // exactly doubleClickTime or a summed distance of exactly 4 still counts as close.
    if (time - lastTime_ > doubleClickTime || std::abs(e.x - last_.x) + std::abs(e.y - last_.y) > 4)
        e.modifiers |= GumpEvent::Apart;
    const bool apart = (e.modifiers & GumpEvent::Apart) != 0;

    const int p = previousInput(write_);
    const int beforeP = p >= 0 ? previousInput(p) : -1;
    bool synthesized = false;
    GumpEvent s;
    if (p >= 0) {
        const GumpEvent& prev = ring_[p];
        const bool prevIsUp = (prev.type & GumpEvent::ButtonUps) != 0;
        const bool prevIsDown = (prev.type & GumpEvent::ButtonDowns) != 0;
        // The release must not be Apart itself, so one that comes late or far from the message
        // before it gives no click.
        if (apart && prevIsUp && !(prev.modifiers & GumpEvent::Apart) && beforeP >= 0
            && ring_[beforeP].type == (prev.type << 1)) {
            s = prev;
            s.type = prev.type << 2;
            synthesized = true;
        } else if (apart && prevIsDown) {
            s = prev;
            s.type = prev.type << 3;
            synthesized = true;
        } else if (!apart && (e.type & GumpEvent::ButtonDowns) && prev.type == (e.type >> 1) && beforeP >= 0
                   && ring_[beforeP].type == e.type) {
            s = e;
            s.type = e.type << 2;
            synthesized = true;
        }
    }
    if (!synthesized) {
        append(e);
        return 0;
    }
    // Real input goes in ahead of the synthesized event, while an idle event that only triggered
    // it is not queued. The synthesized entry becomes the newest history, which keeps the same
    // press from being reported twice.
    if (e.type != GumpEvent::Idle)
        append(e);
    append(s);
    return 1;
}

// The idle event reuses the last position, so only elapsed time can make it Apart. This is how a
// click or hold gets reported while the pointer rests.
void GumpDispatcher::postIdle()
{
    const std::uint32_t now = clock();
    GumpEvent idle(GumpEvent::Idle, last_.x, last_.y, 0, nullptr, nullptr, 0);
    if (postAt(idle, now))
        lastTime_ = now;
}

std::uint32_t GumpDispatcher::readModifiers() const
{
    auto down = [](int key) { return (win::getKeyState(key) & 0x8000) != 0; };
    bool lShift = down(win::VK_LSHIFT), rShift = down(win::VK_RSHIFT);
    bool lCtrl = down(win::VK_LCONTROL), rCtrl = down(win::VK_RCONTROL);
    bool lAlt = down(win::VK_LMENU), rAlt = down(win::VK_RMENU);
    const bool shift = down(win::VK_SHIFT), ctrl = down(win::VK_CONTROL), alt = down(win::VK_MENU);
    // A modifier reported without a side counts as the left one, so a held modifier has at least
    // one side bit.
    if (shift && !lShift && !rShift)
        lShift = true;
    if (ctrl && !lCtrl && !rCtrl)
        lCtrl = true;
    if (alt && !lAlt && !rAlt)
        lAlt = true;
    std::uint32_t bits = 0;
    if (down(win::VK_LBUTTON))
        bits |= GumpEvent::LeftHeld;
    if (down(win::VK_RBUTTON))
        bits |= GumpEvent::RightHeld;
    if (down(win::VK_MBUTTON))
        bits |= GumpEvent::MiddleHeld;
    if (shift)
        bits |= GumpEvent::ShiftHeld;
    if (ctrl)
        bits |= GumpEvent::CtrlHeld;
    if (alt)
        bits |= GumpEvent::AltHeld;
    if (lShift)
        bits |= GumpEvent::LeftShift;
    if (rShift)
        bits |= GumpEvent::RightShift;
    if (lCtrl)
        bits |= GumpEvent::LeftCtrl;
    if (rCtrl)
        bits |= GumpEvent::RightCtrl;
    if (lAlt)
        bits |= GumpEvent::LeftAlt;
    if (rAlt)
        bits |= GumpEvent::RightAlt;
    return bits;
}

int GumpDispatcher::translateMessage(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    GumpEvent e(GumpEvent::Idle, win::LOWORD(static_cast<std::uintptr_t>(lParam)),
                win::HIWORD(static_cast<std::uintptr_t>(lParam)), 0, nullptr, nullptr, 0);
    const bool keyboard = message == win::WM_KEYDOWN || message == win::WM_KEYUP || message == win::WM_CHAR
                          || message == win::WM_SYSKEYDOWN || message == win::WM_SYSKEYUP;
    // The lParam of a key message holds no position, so it is not scaled; the last pointer
    // position replaces it below. Adding 0.5 before truncation rounds to nearest: 301 at scale 1.5
    // gives 201.
    if (!keyboard && view_) {
        e.x = static_cast<std::int32_t>(static_cast<float>(e.x) / view_->scaleX() + 0.5f);
        e.y = static_cast<std::int32_t>(static_cast<float>(e.y) / view_->scaleY() + 0.5f);
    }
    switch (message) {
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
        if (focusHandler_)
            focusHandler_(message == win::WM_SETFOCUS);
        return 1;
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP:
    case win::WM_CHAR:
        e.type = message == win::WM_CHAR ? GumpEvent::Char : GumpEvent::Key;
        e.key = static_cast<std::int32_t>(wParam);
        if (message == win::WM_KEYDOWN || message == win::WM_SYSKEYDOWN)
            e.modifiers |= GumpEvent::Press;
        if (lParam & (1L << 24))
            e.modifiers |= GumpEvent::Extended;
        if (lParam & (1L << 30))
            e.modifiers |= GumpEvent::Repeat;
        e.x = lastPointerX;
        e.y = lastPointerY;
        break;
    case win::WM_MOUSEMOVE: e.type = GumpEvent::Move; break;
    case win::WM_LBUTTONUP: e.type = GumpEvent::LeftUp; break;
    case win::WM_LBUTTONDOWN:
    // The system's double-click message counts as a plain press, because postAt derives double
    // clicks itself.
    case win::WM_LBUTTONDBLCLK: e.type = GumpEvent::LeftDown; break;
    case win::WM_MBUTTONUP: e.type = GumpEvent::MiddleUp; break;
    case win::WM_MBUTTONDOWN:
    case win::WM_MBUTTONDBLCLK: e.type = GumpEvent::MiddleDown; break;
    case win::WM_RBUTTONUP: e.type = GumpEvent::RightUp; break;
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONDBLCLK: e.type = GumpEvent::RightDown; break;
    default:
        return 0;
    }
    if (!keyboard) {
        if (e.type & GumpEvent::ButtonDowns)
            e.modifiers |= GumpEvent::Press;
        lastPointerX = e.x;
        lastPointerY = e.y;
    }
    e.modifiers |= readModifiers();
    // A mouse message's wParam names the buttons held with it, also for a posted message whose
    // buttons the live state does not show.
    if (!keyboard) {
        if (wParam & win::MK_LBUTTON)
            e.modifiers |= GumpEvent::LeftHeld;
        if (wParam & win::MK_RBUTTON)
            e.modifiers |= GumpEvent::RightHeld;
        if (wParam & win::MK_MBUTTON)
            e.modifiers |= GumpEvent::MiddleHeld;
    }
    post(e);
    // These are replaced only after the post, which measures the new event against the previous
    // values.
    last_ = e;
    lastTime_ = static_cast<std::uint32_t>(lastMessageTime);
    if (message == win::WM_SYSKEYDOWN || message == win::WM_SYSKEYUP)
        return static_cast<int>(win::defWindowProc(window, message, wParam, lParam));
    return 1;
}

bool GumpDispatcher::removePending()
{
    if (read_ == write_)
        return false;
    read_ = (read_ + 1) % RingSize;
    return true;
}

int GumpDispatcher::run()
{
    Gump* top = getTopGump();
    if (!top)
        return 0;
    assert(top->guardValid());
    gumpDispatcher = this;
    if (read_ == write_)
        postIdle();
    while (read_ != write_) {
        // The event is copied and read_ advanced before delivery, because a handler may post more
        // events, which this loop also delivers, or start a nested run that carries on with the
        // next one.
        current_ = ring_[read_];
        read_ = (read_ + 1) % RingSize;
        if (current_.target) {
            current_.target->handleEvent(&current_, 0);
        } else {
            Gump* grab = Gump::grabbingGump();
            // Untargeted moves bypass the input grab. The top root is looked up for each event, as
            // a handler may have changed the stack.
            Gump* receiver = (grab && current_.type != GumpEvent::Move) ? grab : getTopGump();
            if (receiver)
                receiver->handleEvent(&current_, 1);
        }
        deleteDeferred();
    }
    return 0;
}

void GumpDispatcher::deleteDeferred()
{
    Gump* gump = deferred_.first();
    while (gump) {
        deferred_.remove(gump);
        delete gump;
        // The front is read afresh each time, since a destructor may have changed the list.
        gump = deferred_.first();
    }
}

void GumpDispatcher::deferDelete(Gump* gump)
{
    if (gump)
        deferred_.append(gump);
}

void GumpDispatcher::purgeTarget(const Gump* gump)
{
    for (int i = read_; i != write_; i = (i + 1) % RingSize) {
        if (ring_[i].target == gump)
            ring_[i].target = nullptr;
    }
}

void GumpDispatcher::drawGumps(const Rect* clip)
{
    // Roots are visited bottom to top. Those with mode 0 are drawn on every call, the others only
    // when pollRedraw asks for it.
    for (int i = 0; i <= top_; ++i) {
        Gump* root = roots_[i];
        if (root->surface.mode == 0)
            root->draw(clip, 0, 0);
        else if (root->pollRedraw())
            root->surface.render(*root);
    }
}

Gump* GumpDispatcher::findGumpByPath(const GumpId* path, int count) const
{
    if (!path || count < 0)
        return nullptr;
    Gump* found = nullptr;
    for (int i = 0; i <= top_ && !found; ++i) {
        if (roots_[i]->id == path[0].id)
            found = roots_[i];
    }
    // Level count reads path[count], the last of the count + 1 ids; a count of 0 answers the root
    // itself.
    for (int level = 1; found && level <= count; ++level)
        found = found->children.findByKindSerial(path[level].id >> 16, path[level].id & 0xFFFFu);
    return found;
}

// Only one gump is held suspended, and the dispatcher still owns it. With roots A, B and C
// suspended, the call leaves A, C as roots and holds B, and C gets a notification with key 1. That
// push has room because B's slot was just freed.
void GumpDispatcher::suspendTop()
{
    if (top_ < 0)
        return;
    Gump* gump = roots_[top_];
    roots_[top_--] = nullptr;
    if (suspended_) {
        Gump* earlier = suspended_;
        pushGump(earlier);
        postNotify(GumpEvent(GumpEvent::Notify, 0, 0, 1, earlier, earlier, 0));
    }
    suspended_ = gump;
}

std::intptr_t GumpDispatcher::runModal(Gump* gump)
{
    if (!gump)
        return 0;
    // Nested runs overwrite current_, which the handler that opened the modal gump may still be
    // reading through its event pointer, so it is put back on exit.
    const GumpEvent saved = current_;
    current_ = GumpEvent();
    auto* blocker = new ModalBlocker(gumps::currentCanvas ? gumps::currentCanvas->width : 0,
                                     gumps::currentCanvas ? gumps::currentCanvas->height : 0);
    pushGump(blocker);
    if (getTopGump() != blocker) {
        delete blocker;
        current_ = saved;
        return 0;
    }
    if (gump->parent)
        gump->parent->children.remove(gump);
    gump->parent = blocker;
    blocker->children.append(gump);

    bool quit = false;
    int quitCode = 0;
    // A closed gump leaves the blocker without children, which ends the loop, as does a quit or
    // another gump on top.
    while (!quit && getTopGump() == blocker && blocker->children.first()) {
        win::MSG message;
        while (win::peekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
            if (message.message == win::WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(message.wParam);
                break;
            }
            win::translateMessage(&message);
            win::dispatchMessage(&message);
        }
        if (quit || getTopGump() != blocker)
            break;
        run();
        if (blocker->children.first() && read_ == write_)
            win::sleepMs(1);
    }

    // The result is read before popGump deletes the blocker. The gump may be gone by now, so its
    // pointer serves only as a number.
    const std::intptr_t result =
        blocker->hasResult() ? blocker->result() : reinterpret_cast<std::intptr_t>(gump);
    if (getTopGump() == blocker)
        popGump();
    current_ = saved;
    if (quit)
        win::postQuitMessage(quitCode);
    return result;
}

void GumpDispatcher::resumeTop()
{
    if (!suspended_)
        return;
    Gump* gump = suspended_;
    suspended_ = nullptr;
    pushGump(gump);
}
