#pragma once
// Where the world model sends usecode events of items (5: entered (1) or left (0) the fast area;
// 10: joined (1) or left (0) the camera draw list). The usecode subsystem installs its dispatcher;
// while none is installed events are dropped.

class Item;

using UsecodeEventHandler = void (*)(Item* item, int event, int value);

class UsecodeEventSink {
public:
    static constexpr int eventFastArea = 5;
    static constexpr int eventDrawList = 10;

    // Null removes the handler.
    static void setHandler(UsecodeEventHandler handler) { handler_ = handler; }
    static UsecodeEventHandler handler() { return handler_; }
    static void send(Item* item, int event, int value);

private:
    static UsecodeEventHandler handler_;
};
