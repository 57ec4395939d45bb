#pragma once
// One run of a trigger script: the command loop with its jumps, the commands the interpreter
// executes itself, and the choice of targets for every other command, which is an action applied
// to each target (runEggAction).

#include "core/Vector3.h"
#include "usecode/TriggerScript.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <vector>

class AvatarMovementCon;
class Item;
class TriggerSystem;
class UsecodeWorld;

class TriggerRun {
public:
    static constexpr int maxJumps = 50;
    static constexpr int defaultRadius = 1280;
    static constexpr std::size_t maxCandidates = 768;
    static constexpr int destinationMarkerType = 1134;
    static constexpr std::uint16_t narratorNpc = 215;

    // Becomes the trigger system's current run until destroyed.
    TriggerRun(TriggerSystem& system, UsecodeWorld& world);
    ~TriggerRun();
    TriggerRun(const TriggerRun&) = delete;
    TriggerRun& operator=(const TriggerRun&) = delete;

    // Runs trigger which of the item from its start, or from the label when it is not 0.
    void start(Item* item, int which, int label);

    // The tag the command selects by: the tag register plus (class - 16), or the register itself
    // for class 0.
    std::uint16_t adjustedTag(const TriggerCommand& command) const;

    // Locals of the run that the actions read and set.
    bool condition = false;
    int conditionValue = 0;
    int radius = defaultRadius;
    bool includeSelf = true;
    bool includeOutside = false;
    bool oneShot = false;
    Vector3 centre;
    TriggerCommand current;

private:
    enum class Next { Go, End, EndNow };

    void loop();
    Next execute(const TriggerCommand& command);
    // True when the opcode is one of the interpreter's own.
    bool interpret(const TriggerCommand& command, Next& next);
    void act(const TriggerCommand& command);
    std::vector<ItemHandle> selectTargets(const TriggerCommand& command);
    Next afterCommand(const TriggerCommand& command);
    Next jumpTo(int label);
    bool changeMap(const TriggerCommand& command);
    void playMovie(int number);
    void changeSkill(int operand);
    // Command 48 on type 215: the trigger item talks as the narrator, starting in the state.
    void narrate(int state);
    // Command 49: the schedule of the NPC numbered by the target type (an NPC of npc.flx).
    void changeSchedule(const TriggerCommand& command);
    // The movement controller of the avatar's body, or null without one.
    AvatarMovementCon* avatarBody();

    TriggerSystem& system_;
    UsecodeWorld& world_;
    TriggerRun* outer_;
    int at_ = 0;
};
