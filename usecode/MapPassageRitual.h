#pragma once
// The passage ritual: fire (or lightning) on the passage fire (type 5478) with a focus (type 3672)
// within 128 units, around which lie a vessel (5477), the two reagents 2199 and 2198 and an
// offering, plays an effect at the focus, consumes the four items and carries the avatar to the
// destination marker of map 54 (type 1406, tag 1134), turned about. Without that marker the ritual
// ends where it is (noted once). Never saved, it locks saving from its start to its end, so that no
// save and load drops it before the passage; it keeps the default readable name.
//
// With Q7_LOG: "ritual: passage to map 54" as the map changes.

#include "usecode/SavingHold.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

struct UsecodeArgs;

class MapPassageRitual : public ItemProcess {
public:
    static constexpr int FireType = 5478;
    static constexpr int FocusType = 3672;
    static constexpr int VesselType = 5477;
    static constexpr int FirstReagentType = 2199;
    static constexpr int SecondReagentType = 2198;
    static constexpr int OfferingTypes[6] = {2790, 3004, 3005, 3006, 3007, 5765};
    static constexpr float Reach = 128.0f;
    static constexpr int DestinationMap = 54;
    static constexpr int MarkerType = 1406;
    static constexpr int MarkerTag = 1134;

    MapPassageRitual(Item* focus, Item* vessel, Item* firstReagent, Item* secondReagent, Item* offering);
    ~MapPassageRitual() override;

    void run() override;

private:
    void travel();

    ItemHandle focus_;
    ItemHandle vessel_;
    ItemHandle firstReagent_;
    ItemHandle secondReagent_;
    ItemHandle offering_;
    ItemHandle effectItem_;
    int state_ = 0;
    SavingHold savingHold_;
};

// Usecode event 6 of the passage fire.
void lightPassageFire(UsecodeArgs* args);
