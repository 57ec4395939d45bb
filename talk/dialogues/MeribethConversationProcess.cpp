/*
 * Plays Meribeth's scenes, choosing among them by how far the story flags have come. Step 1 tests
 * those flags from the latest state to the earliest and either plays a fixed exchange or moves to
 * one of two question menus. Before the rescue the menu is built by the townGroup lambda, which
 * every town answer returns to; after the cleansing it is the Later menu, where potionOption adds
 * the gift while it can still be made. Flags set in one step decide what later menus and later
 * conversations offer.
 */
#include "talk/dialogues/MeribethConversationProcess.h"

namespace meribethtalk {

constexpr int CompassionCleansed = 2;
constexpr int GlyphAcquired = 3;
constexpr int KnowsAboutSigil = 63;
constexpr int SeenTapestry = 64;
constexpr int DaughterSaved = 114;
constexpr int MetByAvatar = 401;
constexpr int NameKnown = 414;
constexpr int GivenPotion = 462;
constexpr int SigilGuard = 575;

// These constants name the steps that other steps here lead to. The cases written as plain
// numbers, 1, 2, 100 and 101, are not the target of any jump or answer in this dialogue.
constexpr std::int32_t Mayor = 4;
constexpr std::int32_t Date = 5;
constexpr std::int32_t Alright = 6;
constexpr std::int32_t Better = 7;
constexpr std::int32_t Goodbye = 9;
constexpr std::int32_t Cheers = 10;
constexpr std::int32_t Sigil = 12;
constexpr std::int32_t Town = 13;
constexpr std::int32_t Later = 14;
constexpr std::int32_t Name = 15;
constexpr std::int32_t Tapestry = 16;
constexpr std::int32_t Famous = 17;
constexpr std::int32_t GivePotion = 18;
constexpr const char* AskDate = "Glad to be of service. How about a date?";
constexpr const char* AskBetter = "Are you feeling better?";
constexpr const char* SayCheers = "Cheers. I will be on my way.";

} // namespace meribethtalk

MeribethConversationProcess::MeribethConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("MeribethConversationProcess");
    init({Npc});
}

bool MeribethConversationProcess::step(std::int32_t current)
{
    NPCRecord* meribeth = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // The town's questions, leaving out the one just answered.
    auto townGroup = [this](std::int32_t answered) {
        // The name question depends on its flag and not on the answered argument, so once asked it
        // stays away in later conversations too. As an example, townGroup(Mayor) with NameKnown
        // and KnowsAboutSigil both set offers Alright, Sigil and Goodbye.
        if (!getFlag(meribethtalk::NameKnown))
            addChoice(meribethtalk::Name, nullptr, "What is your name?");
        if (answered != meribethtalk::Alright)
            addChoice(meribethtalk::Alright, nullptr, "Are you feeling alright?");
        if (answered != meribethtalk::Mayor)
            addChoice(meribethtalk::Mayor, nullptr, "Do you know the mayor?");
        if (answered != meribethtalk::Sigil && getFlag(meribethtalk::KnowsAboutSigil))
            addChoice(meribethtalk::Sigil, nullptr, "Do you know where the sigil might be?");
        // Goodbye has no condition, so the menu cannot come up empty. Since the lambda also calls
        // offerChoices, a step with an extra answer must add it before calling townGroup.
        addChoice(meribethtalk::Goodbye, nullptr, "Goodbye.");
        offerChoices();
    };
    auto potionOption = [this, avatar] {
        // The gift needs both a potion on the avatar and a GivenPotion flag that is still unset.
        // Unlike townGroup this adds at most one answer and does not show the menu, so the caller
        // must still call offerChoices.
        if (hasItem(avatar, MeribethConversationProcess::PotionType, 0) && !getFlag(meribethtalk::GivenPotion))
            addChoice(meribethtalk::GivePotion, nullptr, "I have a spare healing potion for you.");
    };
    switch (current) {
    case 1:
        setFlag(meribethtalk::MetByAvatar);
        // The order of these tests matters because earlier flags can still be set when later ones
        // are. With GlyphAcquired and DaughterSaved both set, testing the glyph first would have
        // her cry for help after she had been rescued. MetByAvatar is set above the chain so that
        // all four branches record the meeting.
        if (getFlag(meribethtalk::CompassionCleansed)) {
            then(meribethtalk::Later);
        } else if (getFlag(meribethtalk::DaughterSaved)) {
            sayVoiced(meribeth, "My rescuer! Thank you again.");
            sayVoiced(avatar, "Will you go back to the city now?");
            sayVoiced(meribeth, "No, I will stay in Millbrook and help the suffering.");
            sayVoiced(meribeth, "My life was saved; it should have a purpose.");
            sayVoiced(avatar, "That is true compassion. Goodbye, Meribeth.");
            sayVoiced(meribeth, "Goodbye, Avatar.");
            end();
        } else if (getFlag(meribethtalk::GlyphAcquired)) {
            sayLineUnstaged(meribeth, "Avatar!");
            sayLineUnstaged(meribeth, "Help me, please!");
            end();
        } else {
            sayVoiced(meribeth, "Oh! You startled me.");
            sayVoiced(meribeth, "But you are rather handsome. Shall we go to the tavern?");
            then(meribethtalk::Town);
        }
        return true;
    case 2:
        // Once the flag is set she no longer coughs, but the conversation still has to be ended,
        // so end stands outside the condition.
        if (!getFlag(meribethtalk::CompassionCleansed))
            sayLineUnstaged(meribeth, "*cough* *cough*");
        end();
        return true;
    case meribethtalk::Town:
        // Town is not itself a question, so passing it leaves nothing out, and each question whose
        // flags allow it is offered.
        townGroup(meribethtalk::Town);
        return true;
    case meribethtalk::Mayor:
        sayVoiced(meribeth, "Of course I know the mayor. He is my father.");
        sayVoiced(meribeth, "A good and compassionate man.");
        townGroup(meribethtalk::Mayor);
        return true;
    case meribethtalk::Alright:
        sayVoiced(meribeth, "I am perfectly fine.");
        townGroup(meribethtalk::Alright);
        return true;
    case meribethtalk::Sigil:
        sayVoiced(meribeth, "My father most likely knows.");
        // The question stays available from the other town answers, so the SigilGuard number keeps
        // a second asking from adding the entry again.
        addJournalEntryOnce(meribethtalk::SigilGuard,
                            makeUiLine("I met the mayor's daughter, Meribeth. Her father may know where the sigil "
                                       "of compassion is."),
                            false);
        townGroup(meribethtalk::Sigil);
        return true;
    case meribethtalk::Name:
        // The flag must be set before townGroup runs below. That lambda does not compare its
        // argument with Name, so without the flag it would offer the name question again right
        // after the answer.
        setFlag(meribethtalk::NameKnown);
        sayVoiced(meribeth, "I am Meribeth. And you must be the Avatar.");
        sayVoiced(avatar, "What makes you think so?");
        sayVoiced(meribeth, "I have seen you in the Tapestry of Ages. You are even more handsome in person.");
        // One follow-up joins the town questions in the same menu, chosen by whether the tapestry
        // has been seen. It is offered in this step alone, so once NameKnown hides the name
        // question the follow-up does not come back either.
        if (getFlag(meribethtalk::SeenTapestry))
            addChoice(meribethtalk::Famous, nullptr, "It seems everyone knows me from that tapestry.");
        else
            addChoice(meribethtalk::Tapestry, nullptr, "What is the Tapestry of Ages?");
        townGroup(meribethtalk::Name);
        return true;
    case meribethtalk::Tapestry:
        sayVoiced(meribeth, "It shows all of your adventures.");
        sayVoiced(meribeth, "It hangs in the city's museum.");
        then(meribethtalk::Town);
        return true;
    case meribethtalk::Famous:
        sayVoiced(meribeth, "Of course. It is famous, and so are you.");
        then(meribethtalk::Town);
        return true;
    case meribethtalk::Goodbye:
        sayVoiced(meribeth, "Farewell, handsome Avatar.");
        end();
        return true;
    case 100:
        sayLineUnstaged(meribeth, "Avatar!");
        sayLineUnstaged(meribeth, "Help me!");
        sayLineUnstaged(meribeth, "Let go of me!");
        sayLineUnstaged(meribeth, "Get your slobbering hands off me!");
        sayLineUnstaged(meribeth, "Somebody, please!");
        end();
        return true;
    case 101:
        sayVoiced(meribeth, "You saved me! My knight in shining armour!");
        sayVoiced(meribeth, "Thank you, thank you.");
        // From here on step 1 takes the thankful branch, until CompassionCleansed is set and sends
        // her to the Later menu instead.
        setFlag(meribethtalk::DaughterSaved);
        end();
        return true;
    case meribethtalk::Later:
        sayVoiced(meribeth, "Hello, Avatar!");
        sayVoiced(meribeth, "Thank you again for saving me from that monster.");
        potionOption();
        addChoice(meribethtalk::Date, nullptr, meribethtalk::AskDate);
        addChoice(meribethtalk::Better, nullptr, meribethtalk::AskBetter);
        addChoice(meribethtalk::Cheers, nullptr, meribethtalk::SayCheers);
        offerChoices();
        return true;
    case meribethtalk::Date:
        sayVoiced(meribeth, "I have devoted myself to the people of Millbrook.");
        sayVoiced(meribeth, "Now I know what it is to be down-trodden.");
        // She asks for a potion even if the avatar carries none; the answer that gives one appears
        // only when potionOption finds it. After the gift both the request and the answer are
        // gone.
        if (!getFlag(meribethtalk::GivenPotion))
            sayVoiced(meribeth, "Could you donate a healing potion for them?");
        potionOption();
        addChoice(meribethtalk::Better, nullptr, meribethtalk::AskBetter);
        addChoice(meribethtalk::Cheers, nullptr, meribethtalk::SayCheers);
        offerChoices();
        return true;
    case meribethtalk::Better:
        sayVoiced(meribeth, "I am cured, and now I must minister to others.");
        sayVoiced(meribeth, "My old life was a selfish one.");
        sayVoiced(meribeth, "Millbrook taught me the value of helping.");
        if (!getFlag(meribethtalk::GivenPotion))
            sayVoiced(meribeth, "Might you spare a healing potion?");
        potionOption();
        addChoice(meribethtalk::Date, nullptr, meribethtalk::AskDate);
        addChoice(meribethtalk::Cheers, nullptr, meribethtalk::SayCheers);
        offerChoices();
        return true;
    case meribethtalk::GivePotion:
        // Setting the flag makes this a single gift: potionOption stops offering it, so one potion
        // is taken and maximum mana rises by one, once. That is also why the menu below has no
        // call to potionOption, which would add nothing.
        setFlag(meribethtalk::GivenPotion);
        removeItemQuantity(avatar, MeribethConversationProcess::PotionType, 1);
        sayVoiced(meribeth, "You are a compassionate man, Avatar.");
        adjustMaxMana(avatar, 1);
        addChoice(meribethtalk::Date, nullptr, meribethtalk::AskDate);
        addChoice(meribethtalk::Better, nullptr, meribethtalk::AskBetter);
        addChoice(meribethtalk::Cheers, nullptr, meribethtalk::SayCheers);
        offerChoices();
        return true;
    default:
        return false;
    }
}
