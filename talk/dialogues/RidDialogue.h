#pragma once
// What the dialogues of Rozezidad'o Rid share: options listed top first, the avatar's gold and a
// death test of another character.

#include "talk/dialogues/ScriptedDialogue.h"

#include <initializer_list>

class RidDialogue : public ScriptedDialogue {
protected:
    static constexpr int AvatarGesture = 125;
    static constexpr int SellerGesture = 126;

    RidDialogue(const char* name, std::initializer_list<int> npcs, Item* item, Item* other, std::int32_t a,
                std::int32_t b);

    struct Option {
        std::int32_t next;
        const char* text;
    };
    // An option shown below those added before it.
    void option(std::int32_t next, const char* text) { addChoice(next, nullptr, text); }
    // The options, top first, offered to the avatar.
    void offer(std::initializer_list<Option> options);

    static int avatarGold();
    // The price taken from the avatar's gold; nobody receives it.
    static void takeGold(int amount);
    static bool isDead(int npc);
};
