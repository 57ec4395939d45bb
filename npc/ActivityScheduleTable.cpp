#include "npc/ActivityScheduleTable.h"

ActivityScheduleTable* activitySchedules = nullptr;

ActivityScheduleTable::ActivityScheduleTable()
{
    activitySchedules = this;
}

ActivityScheduleTable::~ActivityScheduleTable()
{
    if (activitySchedules == this)
        activitySchedules = nullptr;
}

void ActivityScheduleTable::update()
{
    roundRobinNpc_ += npcsPerUpdate;
    if (roundRobinNpc_ >= scheduledNpcCount)
        roundRobinNpc_ = 0;
}

void ActivityScheduleTable::resetRoundRobin()
{
    roundRobinNpc_ = 0;
    roundRobinState_ = 0;
}
