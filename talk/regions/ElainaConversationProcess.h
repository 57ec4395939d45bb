#pragma once
// Elaina (NPC 221) and Teresa, two townswomen who gossip by turns about the pirate woman's trial:
// eager for a burning before it, gloating after it, ashamed once the shrine of justice is restored.

#include "talk/dialogues/ScriptedDialogue.h"

class ElainaConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 221;
    static constexpr int Teresa = 139;

    ElainaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // Lines by turns, Elaina first when elainaFirst; staged unless told.
    void byTurns(std::initializer_list<const char*> lines, bool elainaFirst = true, bool staged = true);
};
