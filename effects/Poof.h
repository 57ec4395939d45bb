#pragma once
// The particle system: one process that owns every emitter. For now it owns none.

#include "core/Process.h"

class Poof : public Process {
public:
    Poof();
    ~Poof() override;

    void run() override;
    void terminate() override;

    // Frees the emitters and their particles.
    void releaseEmitters();
    void afterMapChange();
};

// The one particle system; cleared by its terminate and its destructor.
extern Poof* poof;
