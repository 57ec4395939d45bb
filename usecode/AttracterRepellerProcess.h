#pragma once
// An attracting or repelling pillar (type 2234): every second frame it moves the solid items and
// characters within its reach a step toward itself (or away) on each axis, with collision-aware
// slides. Flag 0x4000 marks it on, 0x8000 asks it to switch off; the base's state holds the
// stage (0 start, 1 switch off, 2 pace, 3 pull).
//
// arg: bits 0-3 radius r (reach r x 128), bits 4-7 strength s (0 as 1; step 400 / (12 s) units),
// bit 14 no vertical moves, bit 15 repel.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, i32 reachSquared, u32 elapsed,
// i32 step, 4 u32 zeros.

#include "usecode/UsecodeProcess.h"

#include <vector>

class AttracterRepellerProcess : public UsecodeProcess {
public:
    static constexpr int type = 65;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr std::uint32_t flagOn = 0x4000;
    static constexpr std::uint32_t flagOffRequest = 0x8000;
    static constexpr std::size_t maxItems = 100;

    enum Stage { Start = 0, SwitchOff = 1, Pace = 2, Pull = 3 };

    AttracterRepellerProcess();
    explicit AttracterRepellerProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::int32_t step() const { return step_; }
    std::int32_t reachSquared() const { return reachSquared_; }
    // One pull over the affected items (stage 3's work).
    void pull();

private:
    // The solid, full-record items around the pillar with an attraction class of 1 to 127.
    std::vector<Item*> affectedItems(Item* pillar) const;
    void switchOff(Item* pillar);

    std::int32_t reachSquared_ = 0;
    std::uint32_t elapsed_ = 0;
    std::int32_t step_ = 0;
};

void triggerAttracter(UsecodeArgs* args);
