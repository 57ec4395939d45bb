/*
 * Plays a short talk with a young fighter who admires the avatar. Step 1 chooses among three
 * openings by flag, step 2 is a separate greeting that ends at once, and the introduction in step
 * 7 leads by choices to his training and his weapon style.
 */
#include "talk/dialogues/OlsenConversationProcess.h"

namespace olsentalk {

constexpr int MetOlsen = 252;
constexpr int BeenToAbyss = 269;

constexpr std::int32_t Goodbye = 4;
constexpr std::int32_t Style = 5;

} // namespace olsentalk

OlsenConversationProcess::OlsenConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("OlsenConversationProcess");
    init({Npc});
}

bool OlsenConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Tested before MetOlsen, so after the abyss he gives this praise whether or not they ever
        // met.
        if (getFlag(olsentalk::BeenToAbyss)) {
            says(Npc, "Avatar, you are an inspiration, the hero of the land!");
            end();
        } else {
            then(getFlag(olsentalk::MetOlsen) ? 8 : 7);
        }
        return true;
    case 2:
        says(Npc, "Hail, Avatar!");
        end();
        return true;
    case 7:
        says(Npc, "I am Olsen. It is an honour to meet the Avatar; I have heard of you all my life.");
        says(Npc, "I am a fighter myself.");
        addChoice(6, nullptr, "So you are a fighter?");
        addChoice(olsentalk::Style, nullptr, "What is your favourite weapon style?");
        addChoice(olsentalk::Goodbye, nullptr, "Goodbye, Olsen.");
        offerChoices();
        return true;
    case 6:
        says(Npc, "I train at the east guard house. Keller trains me.");
        addChoice(olsentalk::Style, nullptr, "What is your favourite weapon style?");
        addChoice(olsentalk::Goodbye, nullptr, "Goodbye, Olsen.");
        offerChoices();
        return true;
    case olsentalk::Style:
        // Set here and not in step 7, so a player who says goodbye without asking about weapons
        // gets the whole introduction again next time.
        setFlag(olsentalk::MetOlsen);
        says(Npc, "Sword and shield, mostly. But it depends on the foe.");
        says(Npc, "A staff against skeletons, a sword against people.");
        says(Npc, "And a battle axe against goblins.");
        // The avatar takes leave without a menu, so this step always runs on into the closing
        // line.
        avatarSays("Goodbye, Olsen.");
        then(olsentalk::Goodbye);
        return true;
    case olsentalk::Goodbye:
        says(Npc, "It was a pleasure talking to you.");
        end();
        return true;
    case 8:
        says(Npc, "I hope all is well, Avatar. Keep up the fight!");
        end();
        return true;
    default:
        return false;
    }
}
