#include "shell/SpellAimCamera.h"

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "magic/spells/SpellFlameThrower.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"

namespace spellaimcamera {

// The scripted controller of a process: attaching suspends it, a pick or cancel resumes it. It
// keeps the pid with the process it names, so a process ended meanwhile is never mistaken for
// another that took its slot.
class ProcessCameraControl : public ScriptedCameraControl {
public:
    void control(Process* process)
    {
        controlled = process;
        pid = process ? process->getPid() : -1;
    }
    void attach(std::int32_t) override
    {
        if (Process* process = live())
            process->suspend();
    }
    // A spell's target is being chosen, with the flags the spell began the control with.
    std::int32_t targetMode() const override { return 1; }
    std::uint32_t targetFlags(std::int32_t scriptedMode) const override
    {
        return static_cast<std::uint32_t>(scriptedMode);
    }
    void targetChosen(Item*) override { resume(); }
    void cancelled() override
    {
        resume();
        control(nullptr);
    }

private:
    Process* live() const
    {
        Process* process = getProcess(pid);
        return process && process == controlled && !process->hasFlag(Process::FlagTerminated) ? process : nullptr;
    }
    void resume()
    {
        if (Process* process = live())
            process->resume();
    }

    Process* controlled = nullptr;
    int pid = -1;
};

ProcessCameraControl aimControl;

CameraController* camera()
{
    return gameApp ? gameApp->camera : nullptr;
}

} // namespace spellaimcamera

void bindSpellAimCamera()
{
    using namespace spellaimcamera;
    SpellFlameThrower::Camera bound;
    bound.isScripted = [] { return camera() && camera()->isScripted(); };
    bound.begin = [](Process* controller, std::int32_t mode, std::int32_t argument) {
        CameraController* c = camera();
        if (!c)
            return;
        if (GameViewGump* view = gameViewGump())
            view->world().followItem(nullptr);
        aimControl.control(controller);
        c->beginScriptedControl(&aimControl, mode, argument);
    };
    bound.end = [] {
        if (CameraController* c = camera())
            c->endScriptedControl();
    };
    bound.selection = []() -> Item* {
        GameViewGump* view = gameViewGump();
        return view ? view->world().followedItem() : nullptr;
    };
    SpellFlameThrower::setCamera(bound);
}
