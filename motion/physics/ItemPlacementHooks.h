#pragma once
// The collision layer's side of item placement beyond sweeps: the overlap test of a fit test, the
// bits a body takes before one, readying a body placed without a test, and the item-motion record
// read and shared between two bodies. GlobalPhysics installs them while it exists.

class ItemPlacementHooks {
public:
    static void install();
    static void uninstall();
};
