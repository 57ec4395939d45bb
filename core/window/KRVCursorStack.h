#pragma once
// A window's stack of cursor shapes: push shows a cursor and keeps the one before it.

#include <cstdint>

#include "platform/win/WinTypes.h"

class KRVCursorStack {
public:
    static constexpr int Capacity = 10;

    // Keeps the shown cursor and shows this one. A push onto a full stack does nothing.
    void push(win::HCURSOR cursor);
    // Shows the cursor kept by the last push; nothing when the stack is empty.
    void pop();
    // Pops until the stack is empty, which shows the cursor kept by the first push.
    void popAll();
    // Forgets everything and pushes the cursor.
    void reset(win::HCURSOR cursor);

    win::HCURSOR current = nullptr;   // the cursor this stack shows
    std::int32_t depth = 0;

private:
    win::HCURSOR saved_[Capacity] = {};
};
