#pragma once
// Rirura (NPC 111), the ghost of a boy who fled his village's rite of passage and despises
// courage: told that goblins destroyed his village, he repents, sends the avatar to the Bell of
// Courage and, through trigger 1 of his item, goes to his rest.

#include "talk/ConversationProcess.h"

class RiruraConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 111;

    RiruraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text);
    void reply(std::int32_t next, const char* text);
    // The village question, first in the list, once he has told of his village or his rite and
    // the avatar knows its fate; answers whether it was added.
    bool villageQuestion();
    void farewellChoice();
    void nameQuestion();
    // The village question, else the courage reply.
    void villageOrCourage();
    void sentToVillage();
};
