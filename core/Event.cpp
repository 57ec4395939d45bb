#include "core/Event.h"

void Event::set()
{
    // Notified under the lock, so a waiter that owns the event may destroy it once it returns.
    std::lock_guard lock(mutex_);
    set_ = true;
    signal_.notify_all();
}

void Event::reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

void Event::wait()
{
    std::unique_lock lock(mutex_);
    signal_.wait(lock, [this] { return set_; });
}

bool Event::isSet()
{
    std::lock_guard lock(mutex_);
    return set_;
}
