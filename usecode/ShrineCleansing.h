#pragma once
// The cleansing sequence at a shrine, in its least form: the shrine's talking object speaks with
// entry state 100, the sequence waits for the shrine's answer on its item (flag 0x4000 the mantra
// was accepted, 0x8000 its turn is over) and clears it, then the shrine speaks with entry state
// 101 and the sequence ends. Never saved.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>

class ShrineCleansing : public ItemProcess {
public:
    static constexpr std::int32_t FirstEntry = 100;
    static constexpr std::int32_t LastEntry = 101;
    static constexpr std::uint32_t MantraAccepted = 0x4000;
    static constexpr std::uint32_t TurnOver = 0x8000;

    explicit ShrineCleansing(Item* shrine);

    void run() override;

private:
    ItemHandle shrine_;
    int stage_ = 0;
};
