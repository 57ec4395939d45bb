#include "shell/GameSkygateInput.h"

#include "core/ProcessTable.h"
#include "talk/ConversationCamera.h"
#include "talk/ConversationProcess.h"
#include "talk/DestinationRequest.h"
#include "usecode/SkygateInputProcessor.h"

namespace {

// The conversation side of the input. The talk waits for the input, but it can be ended from outside
// (a quit kills every process): the pid is kept with the process, so an ended talk is never used.
class TalkSkygateSide : public SkygateConversation {
public:
    explicit TalkSkygateSide(ConversationProcess& talk) : talk_(&talk), pid_(talk.getPid()) {}

    const DestinationRequest* destinationRequest() const override
    {
        ConversationProcess* talk = live();
        return talk ? talk->getDestinationRequest() : nullptr;
    }
    Item* conversationItem() const override
    {
        ConversationProcess* talk = live();
        return talk ? talk->getNpcItem().get() : nullptr;
    }
    void setNextBranch(int value) override
    {
        if (ConversationProcess* talk = live())
            talk->setState(value);
    }
    void stagePrompt() override
    {
        ConversationProcess* talk = live();
        DestinationRequest* request = talk ? talk->getDestinationRequest() : nullptr;
        if (request && request->prompt)
            aimConversationCamera(request->prompt->camera, *talk, request->prompt->speaker.get());
    }

private:
    ConversationProcess* live() const
    {
        Process* process = getProcess(pid_);
        return process == talk_ && !process->hasFlag(Process::FlagTerminated) ? talk_ : nullptr;
    }

    ConversationProcess* talk_;
    int pid_;
};

// The side is a base listed first, so it is whole before the processor is built over it.
struct SideHolder {
    explicit SideHolder(ConversationProcess& talk) : side(talk) {}
    TalkSkygateSide side;
};

class GameSkygateInput : private SideHolder, public SkygateInputProcessor {
public:
    explicit GameSkygateInput(ConversationProcess& talk) : SideHolder(talk), SkygateInputProcessor(&side) {}
};

} // namespace

Process* makeGameSkygateInput(ConversationProcess& talk)
{
    return new GameSkygateInput(talk);
}
