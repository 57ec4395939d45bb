#pragma once
// Ashling (NPC 270), the miller of Millbrook who lost an arm to his mill and was sent away as
// useless; once the shrine of compassion is cleansed he mills again.

#include "talk/ConversationProcess.h"

class AshlingConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 270;

    AshlingConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void storyOptions(bool askName);
};
