#pragma once
// Eustus (NPC 241), the bird that keeps the Quill of Justice: three questions, all answered
// rightly, win the quill; one wrong answer fails the test, which can be taken again.

#include "talk/dialogues/ScriptedDialogue.h"

class EustusConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 241;
    static constexpr int QuillOfJustice = 5508;

    EustusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void wrongAnswer(const char* why);
};
