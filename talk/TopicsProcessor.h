#pragma once
// Offers the conversation's choices in the choice box over the chooser, with the spoken prompt;
// after the pick, sets up the reply's gestures (speaking it when replies are switched on) and
// writes the chosen option's state (-1 when its text matches none) into the conversation. A box
// that ends without a valid pick ends the talk.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

class ConversationAnimationProcess;
class ConversationProcess;

class TopicsProcessor : public ItemProcess {
public:
    static constexpr int NoPick = 255;

    TopicsProcessor(ConversationProcess& talk, const ItemHandle& chooser);

    void run() override;

private:
    void open();
    void picked();
    void finish();

    ConversationProcess& talk;
    ItemHandle chooser;
    int chosen = NoPick;
    int stage = 0;
    ConversationAnimationProcess* replyAnimation = nullptr;
    ItemHandle promptSpeaker;
};
