/*
 * Forwards item events to whichever handlers are installed; without a handler or a first item
 * nothing is sent, and a contact's second item is passed on as given.
 */
#include "world/UsecodeEventSink.h"

UsecodeEventHandler UsecodeEventSink::handler_ = nullptr;
ContactEventHandler UsecodeEventSink::contactHandler_ = nullptr;

void UsecodeEventSink::send(Item* item, int event, int value)
{
    if (handler_ && item)
        handler_(item, event, value);
}

void UsecodeEventSink::sendContact(Item* first, Item* second, int value, int kind)
{
    if (contactHandler_ && first)
        contactHandler_(first, second, value, kind);
}
