#pragma once
// The avatar's death: takes the game out of the player's hands, hides the heads-up bar, waits ten
// seconds of game time and opens the journal, from which the player goes on. At most one exists;
// it is never saved. Opening the journal by other means ends it at once.

#include "world/ItemProcess.h"

#include <cstdint>

struct AvatarDeathServices {
    // Sets the control input's cast lock (movement and attacks blocked).
    void (*setCastLock)(bool on) = nullptr;
    // Closes the game view's container gumps and stops its input.
    void (*disableGameView)() = nullptr;
    // The heads-up bar: mode 2 with no elements, the slots and the breath display hidden.
    void (*hideHud)() = nullptr;
    // The game-time milliseconds of this frame (0 while time stands still).
    std::int32_t (*frameTime)() = nullptr;
    // Opens the journal on the gump of heads-up element 8; false when there is no such element.
    bool (*openJournal)() = nullptr;
};

class AvatarDeathProcess : public ItemProcess {
public:
    static constexpr std::int32_t WaitMs = 10000;

    AvatarDeathProcess();
    ~AvatarDeathProcess() override;

    void run() override;

    std::int32_t timeLeft() const { return timeLeft_; }

    // The running death process, or null.
    static AvatarDeathProcess* current() { return current_; }
    // Makes the death process unless one runs; answers the running one.
    static AvatarDeathProcess* startOnce();
    // Ends the running death process (the journal opened by other means).
    static void endCurrent();

    static inline AvatarDeathServices services{};

private:
    std::int32_t timeLeft_ = WaitMs;
    static inline AvatarDeathProcess* current_ = nullptr;
};
