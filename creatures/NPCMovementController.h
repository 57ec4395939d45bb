#pragma once
// The movement controller of ordinary townsfolk: a two-footed body that walks with the male or
// female walk and can be seated on the nearest chair or laid on the nearest bed, which it holds
// until it is destroyed.

#include "creatures/HumanoidMoveCon.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <cstdio>

class NPCMovementController : public HumanoidMoveCon {
public:
    static constexpr std::int32_t ProcType = 86;
    static constexpr int ChairType = 551;
    static constexpr int BedType = 546;
    // Item flag of furniture in use.
    static constexpr std::uint32_t FurnitureInUse = 0x4000;

    NPCMovementController();
    ~NPCMovementController() override;

    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    void sitInNearestChair() override;
    void lieInNearestBed() override;

    const ItemHandle& furniture() const { return furniture_; }
    // The chair or bed the body is on, taken by an activity that put it there.
    void holdFurniture(Item* item) { furniture_ = item; }

private:
    // Takes the nearest free furniture of the type and puts the body on it: the attach point's
    // turn plus turnOffset, moved by the heading's y axis times along and by down, in the set.
    bool occupyNearest(int type, float turnOffset, float along, float down, const std::int32_t set[Movements]);

    ItemHandle furniture_;
};
