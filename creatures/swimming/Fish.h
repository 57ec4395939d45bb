#pragma once
// The fish: the school and the small fish roam and breach and dash away when their target comes
// within their view distance (the small fish on its fast swim set); the predatory fish hunts what
// it can see within it and strikes on contact.

#include "creatures/swimming/SwimmingCombatant.h"

class FishSchoolCombatant : public SwimmingCombatant {
public:
    explicit FishSchoolCombatant(int npc);
    int chooseNextState() override;
};

class SmallFishCombatant : public SwimmingCombatant {
public:
    explicit SmallFishCombatant(int npc);
    int chooseNextState() override;
};

class PredatoryFishCombatant : public SwimmingCombatant {
public:
    explicit PredatoryFishCombatant(int npc);
    int chooseNextState() override;
};
