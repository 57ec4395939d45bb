/*
 * Passes world events from a static handler, which has no object of its own, to the log built
 * last, found through one shared pointer.
 */
#include "tests/world/UsecodeEventLog.h"

#include "world/Item.h"
#include "world/UsecodeEventSink.h"

namespace {
UsecodeEventLog* installed = nullptr;
}

UsecodeEventLog::UsecodeEventLog()
{
    installed = this;
    UsecodeEventSink::setHandler(&UsecodeEventLog::receive);
}

UsecodeEventLog::~UsecodeEventLog()
{
    // A later log may have taken over; then its handler must stay in place.
    if (installed == this) {
        UsecodeEventSink::setHandler(nullptr);
        installed = nullptr;
    }
}

int UsecodeEventLog::count(int type, int event, int value) const
{
    const auto it = received_.find({type, event, value});
    return it == received_.end() ? 0 : it->second;
}

void UsecodeEventLog::receive(Item* item, int event, int value)
{
    if (!installed)
        return;
    ++installed->received_[{item->type(), event, value}];
    if (installed->hook)
        installed->hook(item, event, value);
}
