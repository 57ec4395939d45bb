#pragma once
// Speaks one queued line: the camera shot, then (once the speaker stands still) the text gump with
// or without speech, waiting for it, with the line's gestures. A speaker that is gone, dead or off
// the current map ends only this line.

#include "world/ItemProcess.h"

class ConversationAnimationProcess;
class ConversationProcess;
class LineRequest;

class SayProcess : public ItemProcess {
public:
    SayProcess(ConversationProcess& talk, LineRequest& request);

    void run() override;
    void fail() override;

private:
    bool speakerGone() const;
    void showLine();

    ConversationProcess& talk;
    LineRequest& request;
    int stage = 0;
    ConversationAnimationProcess* animation;
    bool listenerOff = false;
};
