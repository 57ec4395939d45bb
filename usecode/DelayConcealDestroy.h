#pragma once
// Keeps a vanishing item invisible while its sound plays out (at most the longest delay), then
// gives it back its level and runs the disappear step with its action.
//
// Saved layer, after the ItemProcess record: u32 version 1, u32 item row, u32 action, u32 elapsed
// ms, u32 longest delay ms, u32 saved translucent flag, i32 saved level, 16 reserved bytes.

#include "world/ItemProcess.h"

#include <cstdint>

class DelayConcealDestroy : public ItemProcess {
public:
    static constexpr int type = 203;
    static constexpr std::uint32_t layerVersion = 1;

    DelayConcealDestroy();
    DelayConcealDestroy(Item* item, int action, std::uint32_t longestDelayMs);

    void run() override;
    // Writes the item's level and translucent flag back.
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

private:
    void restore(Item* concealed);

    ItemHandle item;
    std::uint32_t action = 0;
    std::uint32_t elapsed = 0;
    std::uint32_t longestDelay = 0;
    bool savedTranslucent = false;
    std::int32_t savedLevel = 0;
};
