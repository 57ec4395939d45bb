#include "world/UsecodeEventSink.h"

UsecodeEventHandler UsecodeEventSink::handler_ = nullptr;

void UsecodeEventSink::send(Item* item, int event, int value)
{
    if (handler_ && item)
        handler_(item, event, value);
}
