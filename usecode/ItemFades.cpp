/*
 * Each starter creates its process with new, passes its arguments on in the same order and returns
 * the pointer without keeping it.
 */
#include "usecode/ItemFades.h"

#include "usecode/FadeInItemProcess.h"
#include "usecode/FadeOutElementProcess.h"
#include "usecode/FadeOutItemProcess.h"
#include "world/ItemHandle.h"

FadeInItemProcess* startFadeInItem(std::uint32_t delayMs, std::uint32_t intervalMs, Item* item)
{
    return new FadeInItemProcess(delayMs, intervalMs, item);
}

FadeOutItemProcess* startFadeOutItem(std::int32_t options, std::uint32_t startDelayMs, const ItemHandle& item,
                                     std::uint32_t fadeIntervalMs, std::uint32_t sinkDelayMs,
                                     std::uint32_t sinkIntervalMs)
{
    // The handle is resolved at the call, before the start delay, so the constructor receives the
    // item it names at this moment.
    return new FadeOutItemProcess(options, startDelayMs, item.get(), fadeIntervalMs, sinkDelayMs, sinkIntervalMs);
}

FadeOutElementProcess* startFadeOutElement(Item* item, ElementInstance* node, std::uint32_t delayMs,
                                           std::uint32_t intervalMs)
{
    return new FadeOutElementProcess(item, node, delayMs, intervalMs);
}
