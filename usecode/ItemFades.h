#pragma once
// Fading items and model nodes in and out, and dropping treasure. Until the fade processes and the
// treasure tables exist, each call is noted (for the callers' tests) and changes nothing in the
// world.

#include <cstdint>
#include <vector>

#include "core/WorldPoint.h"
#include "world/ItemHandle.h"

class ElementInstance;

struct FadeRequest {
    enum Kind { FadeIn, FadeOut, Treasure, FadeOutElement } kind = FadeIn;
    Item* item = nullptr;
    std::int32_t flags = 0; // negative flags are noted as 3
    std::uint32_t delayMs = 0;
    std::uint32_t durationMs = 0; // fade-in duration, or the fade-out's (or node fade's) step
    std::uint32_t sinkDelayMs = 0;
    std::uint32_t sinkStepMs = 0;
    int treasureKind = 0;
    WorldPoint point;
    const ElementInstance* node = nullptr; // the faded model node
};

// Fades a new item in over the duration.
void startFadeInItem(Item* item, std::uint32_t durationMs);
// Waits the delay, fades the item out one step per fade step, then destroys it when flag bit 0 is
// set (negative flags count as 3); a sink step lowers it after the sink delay.
void startFadeOutItem(std::int32_t flags, std::uint32_t delayMs, const ItemHandle& item, std::uint32_t fadeStepMs,
                      std::uint32_t sinkDelayMs, std::uint32_t sinkStepMs);
// Waits the delay, then fades the model node of the item's Element one alpha step per interval
// and takes it off the model.
void startFadeOutElement(Item* item, const ElementInstance* node, std::uint32_t delayMs, std::uint32_t intervalMs);
// Creates the random treasure of the kind at the point.
void dropTreasure(int treasureKind, const WorldPoint& point);

// The requests made since the last clear.
const std::vector<FadeRequest>& fadeRequests();
void clearFadeRequests();
