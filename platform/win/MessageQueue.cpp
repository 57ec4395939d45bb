/*
 * Merges four sources into one stream of messages: posted messages, desktop input, a quit flag,
 * and WM_PAINT made up on demand from the windows' state. peekMessage and getMessage pump desktop
 * events and post due timers, then call take, which picks the first match and, when it removes a
 * posted or input message, applies it to the input state. translateMessage reads that state, so it
 * belongs between retrieving a key press and retrieving the next message. The queue's mutex guards
 * both deques, the quit flag and the post count.
 */
#include "platform/win/MessageQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/win/Time.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "platform/win/detail/EventTranslation.h"
#include "platform/win/detail/WindowSystem.h"

namespace win {
namespace {

struct InputEntry {
    MSG message;
    // Handed to applyRetrievedInput when the entry is removed; posted messages have no such value
    // and pass 0.
    int mods = 0;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<InputEntry> input;
    // A flag and not an entry: a second postQuitMessage before retrieval replaces the code, and a
    // single WM_QUIT comes out.
    bool quit = false;
    int quitCode = 0;
    std::uint64_t posts = 0;   // counts posts, so a waiter sees any post since it last looked
};

Queue& queue()
{
    static Queue q;
    return q;
}

// Changes only when take removes a message; a peek with PM_NOREMOVE leaves it alone.
LONG lastMessageTime = 0;

bool matches(const MSG& m, HWND window, UINT first, UINT last)
{
    if (window == HWND_THREAD_ONLY) {
        if (m.hwnd)
            return false;
    } else if (window && m.hwnd != window) {
        return false;
    }
    return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

// WM_QUIT belongs to no window, so a filter for one particular window does not see it, and a
// getMessage with such a filter goes on waiting.
bool takesQuit(HWND window, UINT first, UINT last)
{
    return (!window || window == HWND_THREAD_ONLY) && ((first == 0 && last == 0) || (first <= WM_QUIT && WM_QUIT <= last));
}

// The first window of the tree, in z-order, that waits for WM_PAINT.
HWND windowToPaint(HWND window)
{
    // A hidden window ends the search for its whole subtree, even if a child is marked for
    // painting. A parent that needs painting comes before its children.
    const detail::WindowData* w = detail::findWindow(window);
    if (!w || !(w->style & WS_VISIBLE))
        return nullptr;
    if (w->needsPaint)
        return window;
    for (HWND child : w->children) {
        if (HWND h = windowToPaint(child))
            return h;
    }
    return nullptr;
}

// Finds the next message by the queue's order; removes it when asked. posts receives the post
// count as the search saw it.
bool take(MSG* out, HWND window, UINT first, UINT last, bool remove, std::uint64_t* posts = nullptr)
{
    Queue& q = queue();
    bool found = false;
    bool fromInput = false;
    bool posted = false;
    int mods = 0;
    {
        std::lock_guard lock(q.mutex);
        // Read under the same lock as the search, so a later post is certain to make the count
        // differ from this one.
        if (posts)
            *posts = q.posts;
        if (auto it = std::find_if(q.posted.begin(), q.posted.end(),
                                   [&](const MSG& m) { return matches(m, window, first, last); });
            it != q.posted.end()) {
            *out = *it;
            // Posted messages are stored without a useful position; they get the cursor's place at
            // retrieval. Input entries keep the one they came with.
            out->pt = detail::inputState().cursor;
            if (remove)
                q.posted.erase(it);
            found = true;
            posted = true;
        } else if (auto in = std::find_if(q.input.begin(), q.input.end(),
                                          [&](const InputEntry& e) { return matches(e.message, window, first, last); });
                   in != q.input.end()) {
            *out = in->message;
            mods = in->mods;
            if (remove)
                q.input.erase(in);
            found = true;
            fromInput = true;
        } else if (q.quit && takesQuit(window, first, last)) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<LPARAM>(q.quitCode)), 0,
                       detail::messageClock(), detail::inputState().cursor};
            // Without removal the flag stays set, and the next matching call reports WM_QUIT
            // again.
            if (remove)
                q.quit = false;
            found = true;
        }
    }
    // Nothing is stored for WM_PAINT, so removal has nothing to erase: the same window is found
    // again while its needsPaint is set. HWND_THREAD_ONLY is left out because a paint message has
    // a window.
    if (!found && window != HWND_THREAD_ONLY && ((first == 0 && last == 0) || (first <= WM_PAINT && WM_PAINT <= last))) {
        HWND target = nullptr;
        if (window) {
            target = windowToPaint(window);
        } else {
            for (HWND h : detail::topLevelWindows()) {
                if ((target = windowToPaint(h)))
                    break;
            }
        }
        if (target) {
            *out = MSG{target, WM_PAINT, 0, 0, detail::messageClock(), detail::inputState().cursor};
            found = true;
        }
    }
    if (found && remove) {
        lastMessageTime = static_cast<LONG>(out->time);
        // Posted input counts as typed: a script's keys and buttons hold as the player's do.
        if (fromInput || posted)
            detail::applyRetrievedInput(*out, mods, posted);
    }
    return found;
}

bool isInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// Posts a typed character. Posted messages come before the desktop's input, so the character of a
// typed key comes right after its key press; posted input counts as typed, so the character also
// goes ahead of the posted keys and buttons that follow the press (a script typing a word and
// Enter has the word's characters arrive before the Enter).
void postCharacter(const MSG& character)
{
    if (character.hwnd && !detail::isLiveWindow(character.hwnd))
        return;
    Queue& q = queue();
    {
        std::lock_guard lock(q.mutex);
        // Goes before the first posted key or mouse message but behind other posts ahead of it.
        // With WM_CHAR 'x' and WM_KEYDOWN Enter waiting, a new 'y' gives x, y, Enter. With no
        // input waiting it goes to the end.
        const auto laterInput =
            std::find_if(q.posted.begin(), q.posted.end(), [](const MSG& m) { return isInput(m.message); });
        q.posted.insert(laterInput, character);
        ++q.posts;
    }
    q.wake.notify_all();
}

} // namespace

namespace detail {

DWORD messageClock() { return getTickCount(); }

// Neither counts as a post nor wakes a waiter; getMessage finds the entry on its next round, after
// at most about 10 ms of waiting.
void queueInput(const MSG& message, int mods)
{
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.input.push_back(InputEntry{message, mods});
}

void queuePosted(const MSG& message)
{
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.posted.push_back(message);
    ++q.posts;
}

// Leaves the quit flag alone. The post count stays as it is too, since a removal gives a waiter
// nothing new to find.
void dropMessagesFor(HWND window)
{
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    std::erase_if(q.posted, [window](const MSG& m) { return m.hwnd == window; });
    std::erase_if(q.input, [window](const InputEntry& e) { return e.message.hwnd == window; });
}

} // namespace detail

BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !detail::isLiveWindow(window))
        return FALSE;
    Queue& q = queue();
    {
        std::lock_guard lock(q.mutex);
        // The time is that of posting, not of retrieval; the empty position is filled in by take.
        q.posted.push_back(MSG{window, message, wParam, lParam, detail::messageClock(), POINT{}});
        ++q.posts;
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    q.wake.notify_all();
    return TRUE;
}

void postQuitMessage(int exitCode)
{
    Queue& q = queue();
    {
        std::lock_guard lock(q.mutex);
        q.quit = true;
        q.quitCode = exitCode;
        ++q.posts;
    }
    q.wake.notify_all();
}

BOOL peekMessage(MSG* message, HWND window, UINT first, UINT last, UINT options)
{
    if (!message)
        return FALSE;
    // Pumping can run window procedures, so windows may change or vanish inside this call, even
    // with PM_NOREMOVE.
    detail::pumpDesktopEvents();
    detail::postDueTimers();
    return take(message, window, first, last, (options & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL getMessage(MSG* message, HWND window, UINT first, UINT last)
{
    // HWND_THREAD_ONLY is a filter value and no real window, so it must be let through before
    // isWindow is asked.
    if (!message || (window && window != HWND_THREAD_ONLY && !isWindow(window)))
        return -1;
    Queue& q = queue();
    for (;;) {
        detail::pumpDesktopEvents();
        detail::postDueTimers();
        std::uint64_t seen = 0;
        if (take(message, window, first, last, true, &seen))
            return message->message == WM_QUIT ? 0 : 1;
        // Desktop events do not wake this wait; they are looked for every few milliseconds.
        std::unique_lock lock(q.mutex);
        // Compares counts instead of relying on the wake-up alone. If take saw 7 and a post makes
        // it 8 before the wait begins, the wait ends at once and the post is not missed.
        q.wake.wait_for(lock, std::chrono::milliseconds(10), [&] { return q.posts != seen; });
    }
}

BOOL translateMessage(const MSG* message)
{
    if (!message)
        return FALSE;
    const UINT m = message->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN)
        return (m == WM_KEYUP || m == WM_SYSKEYUP) ? TRUE : FALSE;
    const std::uint8_t* keys = detail::inputState().keys;
    // Bit 0x80 says that a key is held, bit 0x01 that it is toggled on; Caps Lock needs the
    // second.
    const bool shift = (keys[VK_SHIFT] & 0x80) != 0;
    const bool ctrl = (keys[VK_CONTROL] & 0x80) != 0;
    const bool alt = (keys[VK_MENU] & 0x80) != 0;
    const bool caps = (keys[VK_CAPITAL] & 0x01) != 0;
    // Ctrl and Alt together type nothing, but the message is still a key message, hence TRUE.
    if (ctrl && alt)
        return TRUE;
    const int c = detail::characterForKey(static_cast<int>(message->wParam & 0xFF), shift, caps, ctrl);
    if (c != 0)
        postCharacter(MSG{message->hwnd, m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(c),
                          message->lParam, detail::messageClock(), POINT{}});
    return TRUE;
}

LRESULT dispatchMessage(const MSG* message)
{
    if (!message || !message->hwnd)
        return 0;
    return sendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

LONG getMessageTime() { return lastMessageTime; }

} // namespace win
