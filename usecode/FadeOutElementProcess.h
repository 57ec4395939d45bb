#pragma once
// Fades one attached node of an item's model (with its subtree) out, one alpha step per interval
// after the delay, then detaches it, rebuilds the item's body from the new shape and deletes it.
// It ends quietly when the item goes or the model no longer holds the node.
//
// A model node cannot be saved: the record is the ItemProcess record alone, and a loaded process
// ends at once, leaving the node as it is.

#include "world/ItemProcess.h"

#include <cstdint>

class ElementInstance;

class FadeOutElementProcess : public ItemProcess {
public:
    static constexpr int type = 165;

    FadeOutElementProcess();
    // The node's instance number is taken now; delay and interval in milliseconds of game time.
    FadeOutElementProcess(Item* item, ElementInstance* node, std::uint32_t delayMs, std::uint32_t intervalMs);

    void run() override;
    int load(std::FILE* file) override;

private:
    // Takes the node's subtree off the model and deletes it; fails the process.
    void removeNode();

    ItemHandle item;
    std::uint32_t delay = 0;
    std::uint32_t interval = 0;
    std::uint32_t accumulator = 0;
    ElementInstance* node = nullptr;
    std::uint32_t instance = 0;
};
