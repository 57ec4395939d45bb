#pragma once
// The avatar's pathfinder: the walk toward a goal runs as a process, and the one active for the
// avatar is held in a program-wide reference. A new one replaces it, and the right mouse button
// cancels it: its pending result is cleared, it fails and the reference is dropped. For now the
// process finds no path itself.

#include <cstdint>

#include "core/Process.h"

class NewPathfinder : public Process {
public:
    NewPathfinder();
    ~NewPathfinder() override;

    void run() override {}

    // Becomes the avatar's active pathfinder, cancelling the one before.
    void makeActive();
    static NewPathfinder* active();
    // Cancels the active pathfinder, if any.
    static void cancelActive();

    std::int32_t pendingResult = 0;
};
