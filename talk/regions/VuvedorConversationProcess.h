#pragma once
// Vuvedor (NPC 231), Thornwick's bowyer, sued by customers who miss their targets: he sells bows
// and teaches his flaming arrow shot for 2000 gold.

#include "talk/dialogues/ScriptedDialogue.h"

class VuvedorConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 231;
    static constexpr int Bows = 180;
    static constexpr int TrainingPrice = 2000;

    VuvedorConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void goodbye();
    // 7 once his name is known, else 6.
    void nameOrBusiness();
    void shopChoices();
};
