#pragma once
// A globe pedestal (type 4817): once activated it looks once a second for the nearest free globe
// (types 4818 to 4825) with its tag within 640 units that it can see, flies it onto its seat
// (attach point 17) along an eased path with a trail, then fires its trigger 1 with the globe's
// number (0 to 7) as the label. Flags: 0x4000 active, 0x8000 done; a globe's 0x4000 marks it
// taken.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, u32 timer, u32 globe row, seat
// (i32 x, i32 y, i16 z, 2 padding bytes), flightStart (the same), f32 flightTime, i32 trailGroup,
// 4 u32 zeros.

#include "core/WorldPoint.h"
#include "usecode/UsecodeProcess.h"

class GlobePedestalProcess : public UsecodeProcess {
public:
    static constexpr int type = 81;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr int pedestalType = 4817;
    static constexpr int firstGlobe = 4818;
    static constexpr int lastGlobe = 4825;
    static constexpr int fixedGlobe = 4826;
    static constexpr int seatPoint = 17;
    static constexpr std::uint32_t flagActive = 0x4000;
    static constexpr std::uint32_t flagDone = 0x8000;
    static constexpr std::uint32_t flagTaken = 0x4000;

    GlobePedestalProcess();
    explicit GlobePedestalProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const ItemHandle& globe() const { return globe_; }
    float flightTime() const { return flightTime_; }
    const WorldPoint& seat() const { return seat_; }

private:
    void search(Item* pedestal);
    void carry(Item* pedestal, Item* globe);
    void dropGlobe(Item* globe);

    std::uint32_t timer_ = 0;
    ItemHandle globe_;
    WorldPoint seat_;
    WorldPoint flightStart_;
    float flightTime_ = 0.0f;
    std::int32_t trailGroup_ = 0;
};

void triggerGlobePedestal(UsecodeArgs* args);
void resumeGlobePedestal(UsecodeArgs* args);
