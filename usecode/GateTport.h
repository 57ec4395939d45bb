#pragma once
// A skygate's move as a process: with the gate and the traveller it reads the gate's destination
// (property 61) and effect (property 65); a destination near the gate only clears story flag 349
// and stops the effect; another starts the departure effect, and once that has gone the game
// moves to the destination, then the arrival effect starts. Nothing in the game starts one.
// Never saved (procType 0).

#include "usecode/SkygateDestinations.h"
#include "world/ItemProcess.h"

class GateTport : public ItemProcess {
public:
    GateTport(Item* gate, Item* traveller);

    void setup();
    void run() override;

    int step() const { return step_; }

private:
    ItemHandle gate_;
    ItemHandle traveller_;
    ItemHandle effectItem_;
    SkygateDestination entry_;
    int step_ = 0;
};
