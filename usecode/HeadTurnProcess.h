#pragma once
// Keeps a character's head turned toward an item (its model's "HEAD" node when it has one) or a
// fixed point for a time, then lets the head go back.
//
// Saved layer, after the ItemProcess record: u32 version 1, u32 looker row, u32 target row, u32
// elapsed ms, u32 duration ms, u32 track head, 12 reserved bytes.

#include "world/ItemProcess.h"

class HeadTurnProcess : public ItemProcess {
public:
    static constexpr int type = 205;
    static constexpr std::uint32_t layerVersion = 1;

    HeadTurnProcess();
    // A duration the process never reaches: it runs until it is ended.
    static constexpr std::uint32_t untilEnded = 0xFFFFFFFFu;

    // target may be null: the head keeps looking where it was aimed.
    HeadTurnProcess(Item* looker, Item* target, std::uint32_t durationMs);

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version or a short layer.
    int load(std::FILE* file) override;

    // Ends the process without letting the head go (its limiter has a new owner).
    void abandon();

    const ItemHandle& looker() const { return looker_; }
    const ItemHandle& target() const { return target_; }
    std::uint32_t elapsed() const { return elapsed_; }
    std::uint32_t duration() const { return duration_; }
    bool tracksHead() const { return trackHead_ != 0; }

private:
    ItemHandle looker_;
    ItemHandle target_;
    std::uint32_t elapsed_ = 0;
    std::uint32_t duration_ = 0;
    std::uint32_t trackHead_ = 0;
};
