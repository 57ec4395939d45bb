/*
 * Each push saves the shown cursor in the next slot, and each pop shows it again.
 */
#include "core/window/KRVCursorStack.h"

#include "platform/win/Input.h"

void KRVCursorStack::push(win::HCURSOR cursor)
{
    if (depth >= Capacity)
        return;
    saved_[depth++] = current;
    win::setCursor(cursor);
    current = cursor;
}

void KRVCursorStack::pop()
{
    if (depth <= 0)
        return;
    --depth;
    current = saved_[depth];
    win::setCursor(current);
}

void KRVCursorStack::popAll()
{
    while (depth > 0)
        pop();
}

void KRVCursorStack::reset(win::HCURSOR cursor)
{
    current = nullptr;
    depth = 0;
    // current is null here, so popping this last entry sets a null cursor, which hides the
    // pointer.
    push(cursor);
}
