/*
 * Runs a branching talk in which two subjects, the Usurper and the ruler, can be taken in either
 * order but both lead to state 11, which starts the spirit return. State 1 chooses the opening
 * from the story flags. KnowsAboutUsurper ties the branches together: it is set by explanation(),
 * and it decides whether the player may leave and whether the ruler branch must first detour
 * through the Usurper. States 100 and 12 are a separate entry that sends the avatar to the island.
 */
#include "talk/dialogues/DuzaruzConversationProcess.h"

namespace {

// These replies appear in more than one menu, and sharing the text keeps their wording the same
// wherever they are offered.
constexpr const char* AskUsurper = "What about the Usurper?";
constexpr const char* AskRuler = "What must thou tell me about the ruler?";
constexpr const char* MustGo = "I've got to go.";
constexpr const char* UseRitual = "I will use the gate ritual myself.";
constexpr const char* Physical = "Are there any physical means around the ritual?";
constexpr const char* Defeat = "How can we defeat the ruler's ritual?";
constexpr const char* FollowHim = "I will follow him and keep him from harm.";

} // namespace

DuzaruzConversationProcess::DuzaruzConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("DuzaruzConversationProcess");
    init({Npc});
}

void DuzaruzConversationProcess::says(const char* text, std::int32_t gesture)
{
    speak(getParticipant(0), text, gesture);
}

void DuzaruzConversationProcess::avatarSays(const char* text)
{
    speak(avatarRecord(), text);
}

// Serves two states that differ only in where the replies lead. From 15 they go to 17, 19 or 18,
// and the first two pass straight on to 18, so each answer ends in the explanation with a menu.
// From 28 all three go to 29, the explanation that moves on to the summoning.
void DuzaruzConversationProcess::usurperLines(std::int32_t current)
{
    says("I bring troubling news.");
    says("The Usurper is tied to this land, and to thee.");
    avatarSays("What dost thou mean?");
    says("The Usurper is, or was, a part of thee.");
    says("The evil side of thee, stripped away when thou becamest the Avatar.");
    avatarSays("My evil twin?");
    says("Not a twin. A part of thee.");
    addJournalEntry(makeUiLine("Duzaruz brought troubling news: the Usurper was once a part of me."), false);
    const std::int32_t toTrouble = current == 15 ? 17 : 29;
    const std::int32_t toDisbelief = current == 15 ? 18 : 29;
    const std::int32_t toHow = current == 15 ? 19 : 29;
    addReply(toHow, -1, "How can that be true?");
    addReply(toDisbelief, -1, "I don't believe a word of it.");
    addReply(toTrouble, -1, "I am having trouble with this idea.");
    offerChoices();
}

void DuzaruzConversationProcess::explanation(std::int32_t current)
{
    says("It is not a pleasant idea.");
    says("The dark energy had to go somewhere. It is no verdict against thee.");
    says("It proves thou art the Avatar, or it shows a fault in the very idea of one.");
    says("The Usurper must be defeated. And there is the ruler's absence.");
    setFlag(KnowsAboutUsurper);
    // State 18 means the ruler has yet to be discussed, so the player gets a menu. State 29 is
    // reached from 23 by way of 28, after the ruler's seal has been explained, so nothing is left
    // but state 11.
    if (current == 18) {
        addReply(14, -1, AskRuler);
        addReply(16, -1, MustGo);
        offerChoices();
    } else {
        says("That is all about the Usurper. Now go and call up the creature from the Abyss.");
        then(11);
    }
}

bool DuzaruzConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The order of the tests matters. Without the resurrection there is no talk, and without
        // the Usurper's story he starts at 5 even if later flags are set. After the summoning he
        // has only the farewell in state 4, and that waits for the cleansing of spirituality.
        // Otherwise he picks up at the ruler in 14.
        if (!getFlag(Resurrected)) {
            end();
        } else if (!getFlag(KnowsAboutUsurper)) {
            then(5);
        } else if (getFlag(ZirezuvSummoned)) {
            if (getFlag(SpiritualityCleansed))
                then(4);
            else
                end();
        } else {
            says("I am glad thou hast returned.");
            then(14);
        }
        return true;
    case 2:
        if (getFlag(Resurrected))
            says("Thank thee, my old friend.");
        end();
        return true;
    case 4:
        says("Our roads must part now.");
        says("I have owed thee my life since the Shadow Lords' arrow.");
        says("Call me and I will come, even across the worlds.");
        says("Remember spirituality.");
        end();
        return true;
    case 5:
        says("Thank thee for bringing me back.", 11);
        says("On my quest of the spirit I learned important things about the Usurper and the ruler.");
        addReply(15, -1, AskUsurper);
        addReply(14, -1, AskRuler);
        addReply(13, -1, "There is time for that later. A drink first!");
        offerChoices();
        return true;
    case 13:
        // Same menu as state 5, except that the drink gives way to leaving. Coming from 5 the
        // Usurper is still unexplained, so choosing to leave runs 16, then 18, and he tells it
        // anyway.
        says("Who dost thou think thou art, Durir? There is serious work to do.");
        addReply(15, -1, AskUsurper);
        addReply(14, -1, AskRuler);
        addReply(16, -1, MustGo);
        offerChoices();
        return true;
    case 14:
        says("The ruler has left his castle for the Abyss to confront Dureviriri. It is very dangerous.");
        addReply(22, -1, "Don't worry about the old boy.");
        addReply(21, -1, FollowHim);
        addReply(16, -1, MustGo);
        offerChoices();
        return true;
    case 15:
    case 28:
        usurperLines(current);
        return true;
    case 16:
        // The player can leave only after hearing about the Usurper; before that this state turns
        // into the explanation in 18.
        if (getFlag(KnowsAboutUsurper)) {
            says(getFlag(ZirezuvSummoned) ? "Good fortune to thee, Avatar."
                                          : "I have more to tell thee. Return when thou art ready.");
            end();
        } else {
            says("Wait! I must tell thee something first.");
            then(18);
        }
        return true;
    case 17:
    case 19:
        then(18);
        return true;
    case 18:
    case 29:
        explanation(current);
        return true;
    case 21:
        // From here on no menu offers a way to leave. States 25 and 26 lead to each other or to
        // 23, so the talk comes to 23 and from there to the summoning.
        says("The ruler sealed the Abyss with the gate ritual.");
        says("I know one way to defeat it, but I doubt we should use it.");
        addReply(26, -1, UseRitual);
        addReply(25, -1, Physical);
        addReply(23, -1, Defeat);
        offerChoices();
        return true;
    case 22:
        says("I disagree. Thou shouldst go into the Abyss to protect thy liege.");
        addReply(21, -1, FollowHim);
        addReply(16, -1, MustGo);
        offerChoices();
        return true;
    case 23:
        says("The ritual sealed the Abyss against beings from outside it.");
        says("A creature born in the Abyss that wields magic could break it.");
        says("That means a great demon. Is that right?");
        avatarSays("They may do as they please if no one is harmed. I will call it up and bind it.");
        addJournalEntry(makeUiLine("Duzaruz found that a magic-wielding demon native to the Abyss could pass the "
                                   "ruler's seal; its ritual must be cast from the Isle of Vigil."),
                        false);
        // Makes sure the Usurper's story is told before the summoning. With the flag clear the
        // path is 23, 28, 29, 11, and 29 sets the flag; with it set the talk goes directly to 11.
        if (getFlag(KnowsAboutUsurper)) {
            then(11);
        } else {
            says("There is one more thing.");
            then(28);
        }
        return true;
    case 25:
        says("Unfortunately there are no physical means. There is only one way.");
        addReply(26, -1, UseRitual);
        addReply(23, -1, Defeat);
        offerChoices();
        return true;
    case 26:
        says("It will not work. Thou lackest that strength of magic.");
        addReply(25, -1, Physical);
        addReply(23, -1, Defeat);
        offerChoices();
        return true;
    case 11:
        // Set as the spirit return is started, so that a later entry at state 1 no longer opens
        // the ruler's branch and cannot lead to a second summoning.
        setFlag(ZirezuvSummoned);
        startSpiritReturn(Zirezuv, RitualTag);
        end();
        return true;
    case 100:
        says("The ritual must be cast from the Isle of Vigil, near the lost entrance of the dungeon.");
        says("Look within thyself to find the island.");
        then(12);
        return true;
    case 12:
        addJournalEntry(makeUiLine("I must find the Isle of Vigil and call up a fire demon near the dungeon entrance "
                                   "to pass the ruler's seal on the Abyss."),
                        false);
        // The scene is closed before the trigger fires, so what the trigger starts does not run
        // into this talk. The order of these two calls matters.
        endSceneNow();
        triggerItem(getParticipant(0), 1);
        return true;
    default:
        return false;
    }
}
