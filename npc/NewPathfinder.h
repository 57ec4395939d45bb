#pragma once
// The avatar's pathfinder: the walk toward a goal runs as a process, and the one active for the
// avatar is held in a program-wide reference. A new one replaces it, and the right mouse button
// cancels it: its pending result is cleared, it fails and the reference is dropped. A pathfinder
// made for an NPC's walk request keeps the request. For now the process finds no path itself.

#include <cstdint>

#include "core/Process.h"
#include "npc/PathRequest.h"

class NewPathfinder : public Process {
public:
    NewPathfinder();
    // For the walk of an NPC (its index) toward the request's goal; forward is passed with every
    // FORWARD command.
    NewPathfinder(int npc, std::int32_t forward, const PathRequest& request);
    ~NewPathfinder() override;

    void run() override {}

    // Becomes the avatar's active pathfinder, cancelling the one before.
    void makeActive();
    static NewPathfinder* active();
    // Cancels the active pathfinder, if any.
    static void cancelActive();

    std::int32_t pendingResult = 0;
    int npc = -1;
    std::int32_t forward = 0;
    PathRequest request;
};
