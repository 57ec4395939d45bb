#pragma once
// The camera an aimed spell asks for, without a game view, for tests: begin suspends the spell's
// process and drops the selection; the player's pick makes an item the selection, wakes the
// process and ends the control; a cancel wakes it with nothing selected. Installed as the flame
// thrower's camera while it lives; one at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "magic/spells/SpellFlameThrower.h"
#include "world/ItemHandle.h"

namespace testsupport {

class SpellAimStandIn {
public:
    static inline SpellAimStandIn* current = nullptr;

    SpellAimStandIn()
    {
        current = this;
        SpellFlameThrower::Camera bound;
        bound.isScripted = [] { return current->scripted; };
        bound.begin = [](Process* controller, std::int32_t mode, std::int32_t argument) {
            current->scripted = true;
            current->selection.release();
            current->controllerPid = controller->getPid();
            current->begins.push_back(std::to_string(mode) + " " + std::to_string(argument));
            controller->suspend();
        };
        bound.end = [] {
            current->scripted = false;
            current->controllerPid = -1;
            ++current->ends;
        };
        bound.selection = [] { return current->selection.get(); };
        SpellFlameThrower::setCamera(bound);
    }
    ~SpellAimStandIn()
    {
        selection.release();
        SpellFlameThrower::setCamera({});
        current = nullptr;
    }
    SpellAimStandIn(const SpellAimStandIn&) = delete;
    SpellAimStandIn& operator=(const SpellAimStandIn&) = delete;

    // The player's pick of the item.
    void pick(Item* item)
    {
        selection = item;
        resumeController();
        scripted = false;
        controllerPid = -1;
    }
    // Back to no control, no selection and nothing recorded.
    void reset()
    {
        scripted = false;
        controllerPid = -1;
        begins.clear();
        ends = 0;
        selection.release();
    }
    void cancel()
    {
        resumeController();
        controllerPid = -1;
        selection.release();
        scripted = false;
    }

    bool scripted = false;
    int controllerPid = -1;
    // Each begin's mode and argument.
    std::vector<std::string> begins;
    int ends = 0;
    ItemHandle selection;

private:
    void resumeController()
    {
        if (Process* process = getProcess(controllerPid))
            process->resume();
    }
};

} // namespace testsupport
