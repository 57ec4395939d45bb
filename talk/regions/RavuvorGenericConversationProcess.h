#pragma once
// Ravuvor's townsman (NPC 218) and townswoman (NPC 211): talked to (entry 1 only), one remark,
// staged without a gesture, drawn with randomBelow from a list chosen by the shrine of honor's
// restoration (flag 117) and, for the townsman, the rain at the speaker, for the townswoman the
// evening (17:00 or later).

#include "talk/dialogues/ScriptedDialogue.h"

#include <span>

class RavuvorGenericConversationProcess : public ScriptedDialogue {
public:
    static constexpr int EveningStart = 1700;

protected:
    RavuvorGenericConversationProcess(const char* name, int npc, Item* item, Item* other, std::int32_t a,
                                      std::int32_t b);
    bool step(std::int32_t current) override;
    // The remarks for the shrine's state and the second test.
    virtual std::span<const char* const> remarks(bool honorRestored) = 0;
};

class RavuvorGenericMaleConversationProcess : public RavuvorGenericConversationProcess {
public:
    static constexpr int Npc = 218;
    RavuvorGenericMaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    std::span<const char* const> remarks(bool honorRestored) override;
};

class RavuvorGenericFemaleConversationProcess : public RavuvorGenericConversationProcess {
public:
    static constexpr int Npc = 211;
    RavuvorGenericFemaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    std::span<const char* const> remarks(bool honorRestored) override;
};
