/*
 * Keeps the callbacks in one static array shared by the whole program; reads at an invalid index
 * give a shared empty entry, and writes there change nothing.
 */
#include "motion/animation/FrameCallbackTable.h"

#include <array>

namespace {
std::array<FrameCallbackEntry, FrameCallbackTable::size> entries{};
const FrameCallbackEntry none{};
} // namespace

const FrameCallbackEntry& FrameCallbackTable::get(int index)
{
    return isValid(index) ? entries[static_cast<std::size_t>(index)] : none;
}

void FrameCallbackTable::set(int index, const FrameCallbackEntry& entry)
{
    // Replaces all roles together, including an animation function set earlier by setAnimation.
    if (isValid(index))
        entries[static_cast<std::size_t>(index)] = entry;
}

bool FrameCallbackTable::setAnimation(int index, FrameCallback callback)
{
    if (!isValid(index))
        return false;
    entries[static_cast<std::size_t>(index)].animation = callback;
    return true;
}
