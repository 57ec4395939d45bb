#pragma once
// Slides a card half way toward the other card with a cosine ease, turned to a fixed heading and
// tilting as it goes, then waits. The card carries item flag 0x20000 from the start until the
// process ends, however it ends (done, terminated with the talk, deleted by a load).

#include "core/Vector3.h"
#include "world/ItemProcess.h"

#include <cstdint>

class MoveCardProcess : public ItemProcess {
public:
    static constexpr std::uint32_t MovingFlag = 0x20000;
    static constexpr float Heading = 3.926991f;
    static constexpr float Tilt = 0.7853982f;

    // duration and waitMs in ms.
    MoveCardProcess(Item* card, Item* other, float durationMs, std::int32_t waitMs);
    ~MoveCardProcess() override;

    void run() override;
    void terminate() override;

    Vector3 getHalfOffset() const { return halfOffset; }

private:
    void clearMovingFlag();

    Vector3 halfOffset;
    Vector3 start;
    float duration = 0.0f;
    float elapsed = 0.0f;
    ItemHandle card;
    std::int32_t waitMs = 0;
    bool done = false;
    bool flagCleared = false;
};
