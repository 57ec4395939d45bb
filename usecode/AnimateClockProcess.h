#pragma once
// A clock in view: its minute hand ("Sect_1") and hour hand ("Sect_2") show the game time and its
// pendulum ("Torso") swings pi/8 either way once a second. A model without both hands ends the
// process; one without a pendulum keeps its hands going.
//
// Saved layer, after the UsecodeProcess record: u32 version 0, f32 swingTime (ms).

#include "usecode/UsecodeProcess.h"

#include <cstddef>
#include <cstdint>

class AnimateClockProcess : public UsecodeProcess {
public:
    static constexpr int type = 57;
    static constexpr std::uint32_t ownVersion = 0;

    // For the save-game factory.
    AnimateClockProcess();
    // Starts the pendulum at a random point of its swing and runs once at once.
    explicit AnimateClockProcess(const UsecodeArgs& args);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    float swingTime() const { return swingTime_; }

private:
    float swingTime_ = 0.0f;
};

// The spoken time of a time of day (clock units, 540,000 an hour): in English "It is a quarter
// till noon.", in the other languages "h:m"; cut to fit out (terminated).
void spokenTime(std::uint32_t timeOfDay, bool english, char* out, std::size_t size);

// Type 2607: the fast-area handler starts the clock's process; use says the time over the clock.
void startClockAnimation(UsecodeArgs* args);
void tellTime(UsecodeArgs* args);
