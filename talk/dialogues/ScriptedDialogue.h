#pragma once
// The script words the story dialogues share: a character's staged line, an avatar reply
// added as the script calls it (the box shows the last added first), and journal entries.

#include "talk/ConversationProcess.h"

class ScriptedDialogue : public ConversationProcess {
protected:
    using ConversationProcess::ConversationProcess;

    // A staged, positional line of the NPC (a record of npcTable; 0 is the avatar).
    void says(int npc, const char* text, std::int32_t gesture = -1);
    void avatarSays(const char* text, std::int32_t gesture = -1) { says(0, text, gesture); }
    // An unstaged line of the NPC, with its positional voice or a non-positional one.
    void saysUnstaged(int npc, const char* text, bool positional, std::int32_t gesture = -1);
    void reply(std::int32_t next, const char* text, std::int32_t gesture = -1);
    void journalOnce(int guard, const char* text);
    void journal(const char* text);
};
