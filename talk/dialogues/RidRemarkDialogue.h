#pragma once
// The one-remark people of Rozezidad'o Rid: on the player's talk (entry 1) the one talked to says
// one staged line with its gesture, then the talk ends; any other entry ends it without a line. The
// line is made for the class's record, so a group record speaks through the member talked to.

#include "npc/NPCRecord.h"
#include "talk/dialogues/RidDialogue.h"

class RidRemarkDialogue : public RidDialogue {
protected:
    RidRemarkDialogue(const char* name, int npc, std::int32_t gesture, Item* item, Item* other, std::int32_t a,
                      std::int32_t b)
        : RidDialogue(name, {npc}, item, other, a, b), npc(npc), gesture(gesture)
    {
    }

    virtual const char* remark() = 0;

    bool step(std::int32_t current) override
    {
        if (current == 1)
            sayVoiced(getNpcRecord(npc), remark(), gesture);
        end();
        return true;
    }

private:
    int npc;
    std::int32_t gesture;
};
