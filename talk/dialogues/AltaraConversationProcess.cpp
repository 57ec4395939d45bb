/*
 * Runs a fortune teller's talk whose long form is played once. The first conversation goes from
 * the greeting through her name, the quest and the avatar's karma, and the way he closes it can
 * raise or lower his maximum mana by one. Later talks are short: a brush-off until the cleansing,
 * then an offer of prophecy. Three flags carry the state, recording that they have met, that he
 * knows her name and that he has heard about karma; they choose the opening, trim the menus and
 * decide whether he may leave.
 */
#include "talk/dialogues/AltaraConversationProcess.h"

namespace altaratalk {

constexpr int CompassionCleansed = 2;
constexpr int FirstAltaraConvo = 271;
constexpr int KnowsAltara = 272;
constexpr int ToldKarma = 273;

// Step numbers 4 to 15. The same switch uses 1, 2, 16 and 17 as bare literals, so a new step can
// take 3 or start from 18.
constexpr std::int32_t Future = 4;
constexpr std::int32_t Greeting = 5;
constexpr std::int32_t MustGo = 6;
constexpr std::int32_t HowKnew = 7;
constexpr std::int32_t Name = 8;
constexpr std::int32_t Quest = 9;
constexpr std::int32_t Purpose = 10;
constexpr std::int32_t Karma = 11;
constexpr std::int32_t NoNeed = 12;
constexpr std::int32_t Thanks = 13;
constexpr std::int32_t Waste = 14;
constexpr std::int32_t Stop = 15;
constexpr const char* AskName = "What is your name, gentle lady?";
constexpr const char* AskHowKnew = "How did you know I am the Avatar?";
constexpr const char* SayMustGo = "I must go.";
constexpr const char* AskKarma = "Please tell me about my karma.";
constexpr const char* SayThanks = "I thank you for your wise words.";

} // namespace altaratalk

AltaraConversationProcess::AltaraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AltaraConversationProcess");
    init({Npc});
}

bool AltaraConversationProcess::step(std::int32_t current)
{
    NPCRecord* altara = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Offers the name question only while it is unanswered. Unlike a full menu it does not call
    // offerChoices(), so the step has to do that itself after adding its other choices.
    auto nameOption = [this] {
        if (!getFlag(altaratalk::KnowsAltara))
            addChoice(altaratalk::Name, nullptr, altaratalk::AskName);
    };
    switch (current) {
    case 1:
        // Tested before the cleansing, so an avatar who first meets her after it still gets the
        // full greeting, and the prophecy only in a later talk.
        if (!getFlag(altaratalk::FirstAltaraConvo)) {
            then(altaratalk::Greeting);
        } else if (!getFlag(altaratalk::CompassionCleansed)) {
            sayVoiced(altara, "I am busy, Avatar. Blessings upon you.");
            end();
        } else {
            then(altaratalk::Future);
        }
        return true;
    case 2:
        sayLineUnstaged(altara, getFlag(altaratalk::FirstAltaraConvo) ? "Greetings, Avatar." : "Greetings, traveller.");
        end();
        return true;
    case altaratalk::Greeting:
        sayVoiced(altara, "Greetings, great and virtuous Avatar.");
        // Set as soon as she has greeted him, not at the end: however this talk closes, the next
        // one no longer starts here, and nothing in this class clears the flag.
        setFlag(altaratalk::FirstAltaraConvo);
        nameOption();
        addChoice(altaratalk::HowKnew, nullptr, altaratalk::AskHowKnew);
        addChoice(altaratalk::MustGo, nullptr, altaratalk::SayMustGo);
        offerChoices();
        return true;
    case altaratalk::MustGo:
        if (getFlag(altaratalk::ToldKarma)) {
            sayVoiced(altara, "May the virtues go with you.");
            end();
        } else {
            then(altaratalk::Stop);
        }
        return true;
    case altaratalk::Stop:
        sayVoiced(altara, "Wait! I must tell you of your karma.");
        addChoice(altaratalk::Karma, nullptr, altaratalk::AskKarma);
        addChoice(altaratalk::NoNeed, nullptr, "There is no need to read my karma.");
        offerChoices();
        return true;
    // HowKnew and Quest lead to each other, and other menus offer this step too, so it can be
    // replayed; it changes no state.
    case altaratalk::HowKnew:
        sayVoiced(altara, "I am blind, yet I see many things. I know of your return, and of your quest.");
        addChoice(altaratalk::Quest, nullptr, "What is my quest?");
        nameOption();
        addChoice(altaratalk::MustGo, nullptr, altaratalk::SayMustGo);
        offerChoices();
        return true;
    case altaratalk::Quest:
        sayVoiced(altara, "You must defeat the Usurper, who has returned.");
        sayVoiced(altara, "I keep this from the common folk.");
        addChoice(altaratalk::HowKnew, nullptr, "How did you know?");
        nameOption();
        addChoice(altaratalk::MustGo, nullptr, altaratalk::SayMustGo);
        offerChoices();
        return true;
    case altaratalk::Name:
        sayVoiced(altara, "I am Altara. I tell fortunes.");
        sayVoiced(altara, "But my greater purpose involves you.");
        // From here on nameOption() adds nothing, so this step is not offered again. It is also
        // the only way to Purpose.
        setFlag(altaratalk::KnowsAltara);
        addChoice(altaratalk::Purpose, nullptr, "What is that purpose?");
        addChoice(altaratalk::HowKnew, nullptr, "How did you know?");
        addChoice(altaratalk::MustGo, nullptr, altaratalk::SayMustGo);
        offerChoices();
        return true;
    case altaratalk::Purpose:
        sayVoiced(altara, "I am here to remind you of your karma.");
        sayVoiced(altara, "I know of your long absence.");
        sayVoiced(altara, "And of your travails in another world.");
        addChoice(altaratalk::Karma, nullptr, "Tell me about my karma.");
        addChoice(altaratalk::NoNeed, nullptr, "I don't need you to.");
        addChoice(altaratalk::HowKnew, nullptr, "How did you know?");
        addChoice(altaratalk::MustGo, nullptr, altaratalk::SayMustGo);
        offerChoices();
        return true;
    case altaratalk::Karma:
        sayVoiced(altara, "Your deeds shape your abilities, how people treat you, and your fate.");
        sayVoiced(altara, "Good deeds make your quest easier.");
        sayVoiced(altara, "Foul ones make it harder.");
        // Lets MustGo end the talk from now on. Leaving that way, and not through Thanks, leaves
        // his mana as it was.
        setFlag(altaratalk::ToldKarma);
        addChoice(altaratalk::Thanks, nullptr, altaratalk::SayThanks);
        addChoice(altaratalk::HowKnew, nullptr, "How did you know?");
        addChoice(altaratalk::MustGo, nullptr, altaratalk::SayMustGo);
        offerChoices();
        return true;
    // Declining does not spare him the reading: she gives it anyway, so ToldKarma is set here as
    // well. Only this menu offers Waste, the reply that costs mana.
    case altaratalk::NoNeed:
        sayVoiced(altara, "Your harsh words prove you wrong.");
        sayVoiced(altara, "Your deeds shape your abilities, how people treat you, and your fate.");
        sayVoiced(altara, "Good deeds make your quest easier.");
        sayVoiced(altara, "Foul ones make it harder.");
        setFlag(altaratalk::ToldKarma);
        addChoice(altaratalk::Waste, nullptr, "This is a waste of my time.");
        addChoice(altaratalk::Thanks, nullptr, altaratalk::SayThanks);
        addChoice(altaratalk::MustGo, nullptr, altaratalk::SayMustGo);
        offerChoices();
        return true;
    case altaratalk::Thanks:
        sayVoiced(altara, "Go, then, on your quest.");
        // One point up here, one point down in Waste. Both steps end the talk and can be reached
        // only from the karma steps of the first conversation, so he gets one change or the other,
        // not both.
        adjustMaxMana(avatar, 1);
        end();
        return true;
    case altaratalk::Waste:
        sayVoiced(altara, "Perhaps it was.");
        adjustMaxMana(avatar, -1);
        end();
        return true;
    // Sets no flag, so the prophecy is offered again in later talks for as long as the cleansing
    // flag stands, whether he accepts or declines.
    case altaratalk::Future:
        sayVoiced(altara, "Do you wish to hear what I have seen of your future?");
        addChoice(17, nullptr, "Yes, please.");
        addChoice(16, nullptr, "No, I'll find out on my own.");
        offerChoices();
        return true;
    case 16:
        sayVoiced(altara, "Good fortune to you, then.");
        end();
        return true;
    case 17:
        sayVoiced(altara, "You will make the greatest sacrifice.");
        sayVoiced(altara, "And you have brought the greatest enemy.");
        sayVoiced(altara, "Farewell, Avatar.");
        end();
        return true;
    default:
        return false;
    }
}
