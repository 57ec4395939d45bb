#pragma once
// Where the world model sends usecode events of items (5: entered (1) or left (0) the fast area;
// 10: joined (1) or left (0) the camera draw list). The usecode subsystem installs its dispatcher;
// while none is installed events are dropped.

class Item;

using UsecodeEventHandler = void (*)(Item* item, int event, int value);
// Usecode event 4 to the first item's type: (first, second, contact value, kind: 1 began, 0 ended,
// 2 flagged).
using ContactEventHandler = void (*)(Item* first, Item* second, int value, int kind);

class UsecodeEventSink {
public:
    static constexpr int eventFastArea = 5;
    static constexpr int eventDrawList = 10;

    // Null removes the handler.
    static void setHandler(UsecodeEventHandler handler) { handler_ = handler; }
    static UsecodeEventHandler handler() { return handler_; }
    static void send(Item* item, int event, int value);
    static constexpr int eventContact = 4;
    static void setContactHandler(ContactEventHandler handler) { contactHandler_ = handler; }
    static ContactEventHandler contactHandler() { return contactHandler_; }
    static void sendContact(Item* first, Item* second, int value, int kind);

private:
    static UsecodeEventHandler handler_;
    static ContactEventHandler contactHandler_;
};
