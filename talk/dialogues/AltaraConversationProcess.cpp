#include "talk/dialogues/AltaraConversationProcess.h"

namespace {

constexpr int CompassionCleansed = 2;
constexpr int FirstAltaraConvo = 271;
constexpr int KnowsAltara = 272;
constexpr int ToldKarma = 273;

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

} // namespace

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
    auto nameOption = [this] {
        if (!getFlag(KnowsAltara))
            addChoice(Name, nullptr, AskName);
    };
    switch (current) {
    case 1:
        if (!getFlag(FirstAltaraConvo)) {
            then(Greeting);
        } else if (!getFlag(CompassionCleansed)) {
            sayVoiced(altara, "I am busy, Avatar. Blessings upon you.");
            end();
        } else {
            then(Future);
        }
        return true;
    case 2:
        sayLineUnstaged(altara, getFlag(FirstAltaraConvo) ? "Greetings, Avatar." : "Greetings, traveller.");
        end();
        return true;
    case Greeting:
        sayVoiced(altara, "Greetings, great and virtuous Avatar.");
        setFlag(FirstAltaraConvo);
        nameOption();
        addChoice(HowKnew, nullptr, AskHowKnew);
        addChoice(MustGo, nullptr, SayMustGo);
        offerChoices();
        return true;
    case MustGo:
        if (getFlag(ToldKarma)) {
            sayVoiced(altara, "May the virtues go with you.");
            end();
        } else {
            then(Stop);
        }
        return true;
    case Stop:
        sayVoiced(altara, "Wait! I must tell you of your karma.");
        addChoice(Karma, nullptr, AskKarma);
        addChoice(NoNeed, nullptr, "There is no need to read my karma.");
        offerChoices();
        return true;
    case HowKnew:
        sayVoiced(altara, "I am blind, yet I see many things. I know of your return, and of your quest.");
        addChoice(Quest, nullptr, "What is my quest?");
        nameOption();
        addChoice(MustGo, nullptr, SayMustGo);
        offerChoices();
        return true;
    case Quest:
        sayVoiced(altara, "You must defeat the Usurper, who has returned.");
        sayVoiced(altara, "I keep this from the common folk.");
        addChoice(HowKnew, nullptr, "How did you know?");
        nameOption();
        addChoice(MustGo, nullptr, SayMustGo);
        offerChoices();
        return true;
    case Name:
        sayVoiced(altara, "I am Altara. I tell fortunes.");
        sayVoiced(altara, "But my greater purpose involves you.");
        setFlag(KnowsAltara);
        addChoice(Purpose, nullptr, "What is that purpose?");
        addChoice(HowKnew, nullptr, "How did you know?");
        addChoice(MustGo, nullptr, SayMustGo);
        offerChoices();
        return true;
    case Purpose:
        sayVoiced(altara, "I am here to remind you of your karma.");
        sayVoiced(altara, "I know of your long absence.");
        sayVoiced(altara, "And of your travails in another world.");
        addChoice(Karma, nullptr, "Tell me about my karma.");
        addChoice(NoNeed, nullptr, "I don't need you to.");
        addChoice(HowKnew, nullptr, "How did you know?");
        addChoice(MustGo, nullptr, SayMustGo);
        offerChoices();
        return true;
    case Karma:
        sayVoiced(altara, "Your deeds shape your abilities, how people treat you, and your fate.");
        sayVoiced(altara, "Good deeds make your quest easier.");
        sayVoiced(altara, "Foul ones make it harder.");
        setFlag(ToldKarma);
        addChoice(Thanks, nullptr, SayThanks);
        addChoice(HowKnew, nullptr, "How did you know?");
        addChoice(MustGo, nullptr, SayMustGo);
        offerChoices();
        return true;
    case NoNeed:
        sayVoiced(altara, "Your harsh words prove you wrong.");
        sayVoiced(altara, "Your deeds shape your abilities, how people treat you, and your fate.");
        sayVoiced(altara, "Good deeds make your quest easier.");
        sayVoiced(altara, "Foul ones make it harder.");
        setFlag(ToldKarma);
        addChoice(Waste, nullptr, "This is a waste of my time.");
        addChoice(Thanks, nullptr, SayThanks);
        addChoice(MustGo, nullptr, SayMustGo);
        offerChoices();
        return true;
    case Thanks:
        sayVoiced(altara, "Go, then, on your quest.");
        adjustMaxMana(avatar, 1);
        end();
        return true;
    case Waste:
        sayVoiced(altara, "Perhaps it was.");
        adjustMaxMana(avatar, -1);
        end();
        return true;
    case Future:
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
