#include "shell/debug/DebugDrawList.h"

DebugDrawList* debugDrawList = nullptr;

DebugDrawList::DebugDrawList()
{
    debugDrawList = this;
}

DebugDrawList::~DebugDrawList()
{
    clear();
    if (debugDrawList == this)
        debugDrawList = nullptr;
}

void DebugDrawList::setEnabled(bool enabled)
{
    if (enabled)
        flags_ |= flagEnabled;
    else
        flags_ &= ~flagEnabled;
}

void DebugDrawList::clear()
{
}
