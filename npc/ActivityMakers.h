#pragma once
// The save-game makers of the activity classes: a default-constructed process of each procType,
// whose load then reads its record.

#include <span>

class Process;

struct ActivityMaker {
    int procType = 0;
    Process* (*make)() = nullptr;
};

std::span<const ActivityMaker> activityMakers();
