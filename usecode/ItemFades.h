#pragma once
// Starting the fade processes: items fading in, items fading out (and sinking), attached model
// nodes fading away. Each starter makes a process that runs in the process table.

#include <cstdint>

class ElementInstance;
class FadeInItemProcess;
class FadeOutElementProcess;
class FadeOutItemProcess;
class Item;
class ItemHandle;

// The item turns invisible at once and, after the delay, one level clearer per interval (ms).
FadeInItemProcess* startFadeInItem(std::uint32_t delayMs, std::uint32_t intervalMs, Item* item);
// Waits the start delay, fades the item one level per fade interval and, after the sink delay,
// lowers it one unit per sink interval (ms; 0 turns either off); options as FadeOutItemProcess's,
// a negative value counting as 3.
FadeOutItemProcess* startFadeOutItem(std::int32_t options, std::uint32_t startDelayMs, const ItemHandle& item,
                                     std::uint32_t fadeIntervalMs, std::uint32_t sinkDelayMs,
                                     std::uint32_t sinkIntervalMs);
// Waits the delay, then fades the node of the item's model one alpha step per interval and takes
// it off the model.
FadeOutElementProcess* startFadeOutElement(Item* item, ElementInstance* node, std::uint32_t delayMs,
                                           std::uint32_t intervalMs);
