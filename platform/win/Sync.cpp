#include "platform/win/Sync.h"

#include "platform/win/InstanceLock.h"
#include "platform/win/System.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace win {
namespace {

struct EventState {
    std::mutex mutex;
    std::condition_variable signalled;
    bool manualReset = false;
    bool set = false;
    std::string name;
    InstanceLock nameLock; // held while this process owns the name system-wide
};

// One per open handle; the handle value is its address.
struct EventHandle {
    std::shared_ptr<EventState> state;
};

struct Registry {
    std::mutex mutex;
    std::map<const EventHandle*, std::unique_ptr<EventHandle>> handles;
    std::map<std::string, std::weak_ptr<EventState>> named;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// The event of an open handle; null, with ERROR_INVALID_HANDLE, for any other value.
std::shared_ptr<EventState> stateOf(HANDLE handle)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handles.find(reinterpret_cast<const EventHandle*>(handle));
    if (it == r.handles.end()) {
        setLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second->state;
}

HANDLE addHandle(Registry& r, std::shared_ptr<EventState> state)
{
    auto entry = std::make_unique<EventHandle>();
    entry->state = std::move(state);
    EventHandle* raw = entry.get();
    r.handles.emplace(raw, std::move(entry));
    return reinterpret_cast<HANDLE>(raw);
}

} // namespace

HANDLE createEvent(BOOL manualReset, BOOL initialState, const char* name)
{
    if (name && *name == '\0')
        name = nullptr; // an empty name makes an unnamed event
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (name) {
        if (const auto it = r.named.find(name); it != r.named.end()) {
            if (std::shared_ptr<EventState> existing = it->second.lock()) {
                setLastError(ERROR_ALREADY_EXISTS);
                return addHandle(r, std::move(existing));
            }
        }
    }
    auto state = std::make_shared<EventState>();
    state->manualReset = manualReset != FALSE;
    state->set = initialState != FALSE;
    DWORD error = ERROR_SUCCESS;
    if (name) {
        state->name = name;
        const std::string lockName = std::string("event-") + name;
        // A failed take is another holder's when the name is held; otherwise the name cannot be
        // guarded at all (its folder cannot be used) and the event is not made.
        if (!state->nameLock.acquire(lockName)) {
            if (!InstanceLock::isHeld(lockName)) {
                setLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            error = ERROR_ALREADY_EXISTS;
        }
        r.named[name] = state;
    }
    setLastError(error);
    return addHandle(r, std::move(state));
}

BOOL setEvent(HANDLE event)
{
    const std::shared_ptr<EventState> state = stateOf(event);
    if (!state)
        return FALSE;
    {
        std::lock_guard lock(state->mutex);
        state->set = true;
    }
    if (state->manualReset)
        state->signalled.notify_all();
    else
        state->signalled.notify_one();
    return TRUE;
}

BOOL resetEvent(HANDLE event)
{
    const std::shared_ptr<EventState> state = stateOf(event);
    if (!state)
        return FALSE;
    std::lock_guard lock(state->mutex);
    state->set = false;
    return TRUE;
}

DWORD waitForSingleObject(HANDLE event, DWORD milliseconds)
{
    const std::shared_ptr<EventState> state = stateOf(event);
    if (!state)
        return WAIT_FAILED;
    std::unique_lock lock(state->mutex);
    const auto isSet = [&] { return state->set; };
    if (milliseconds == INFINITE)
        state->signalled.wait(lock, isSet);
    else if (!state->signalled.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet))
        return WAIT_TIMEOUT;
    if (!state->manualReset)
        state->set = false;
    return WAIT_OBJECT_0;
}

BOOL closeHandle(HANDLE handle)
{
    std::shared_ptr<EventState> last;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.handles.find(reinterpret_cast<const EventHandle*>(handle));
        if (it == r.handles.end()) {
            setLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        last = std::move(it->second->state);
        r.handles.erase(it);
        if (last.use_count() == 1 && !last->name.empty())
            r.named.erase(last->name);
    }
    // The state, and with it the name lock, goes here unless a wait still holds it.
    return TRUE;
}

} // namespace win
