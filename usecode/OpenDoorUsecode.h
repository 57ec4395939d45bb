#pragma once
// Opens a door: on the frame after it starts, a spinning mover ("OpenDoorMover") turns the door a
// quarter turn about its turning axis at the door's speed, and the door counts as open; when the
// mover is done the door's sound stops. Saved as its UsecodeProcess record only.

#include "usecode/UsecodeProcess.h"

class OpenDoorUsecode : public UsecodeProcess {
public:
    static constexpr int type = 53;

    OpenDoorUsecode();
    explicit OpenDoorUsecode(const UsecodeArgs& args);

    void run() override;
    void setup() override { state = 0; }
};
