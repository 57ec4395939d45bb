#include "usecode/ShrineCleansing.h"

#include "talk/ConversationEntryState.h"
#include "world/Item.h"

ShrineCleansing::ShrineCleansing(Item* shrine) : shrine_(shrine)
{
    setName("ShrineCleansing");
}

void ShrineCleansing::run()
{
    Item* shrine = shrine_.get();
    if (!shrine) {
        fail();
        return;
    }
    switch (stage_) {
    case 0:
        startTalkWithEntryState(FirstEntry, [shrine] { shrine->use(nullptr); });
        stage_ = 1;
        return;
    case 1:
        if (!(shrine->flags() & (MantraAccepted | TurnOver)))
            return;
        shrine->maskFlags(~(MantraAccepted | TurnOver));
        stage_ = 2;
        return;
    default:
        startTalkWithEntryState(LastEntry, [shrine] { shrine->use(nullptr); });
        fail();
    }
}
