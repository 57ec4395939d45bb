#pragma once
// Closes a door: a spinning mover ("CloseDoorMover") turns it back to its recorded closed angle
// the way it opened; then its sound stops, it sounds "Close" when it came within 0.1 rad of that
// angle, and it no longer counts as open. Saved as its UsecodeProcess record only.

#include "usecode/UsecodeProcess.h"

class CloseDoorUsecode : public UsecodeProcess {
public:
    static constexpr int type = 54;

    CloseDoorUsecode();
    explicit CloseDoorUsecode(const UsecodeArgs& args);

    void run() override;
    void setup() override { state = 0; }
};
