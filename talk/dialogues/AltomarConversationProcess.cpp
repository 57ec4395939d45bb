#include "talk/dialogues/AltomarConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr int CompassionCleansed = 2;
constexpr int OwnerFreed = 8;
constexpr int AdmiredGoods = 10;
constexpr int KnowsName = 66;
constexpr int FirstConvo = 405;
constexpr int ImprovedGuard = 551;
constexpr int NicoGuard = 552;
constexpr int VezereveGuard = 553;
constexpr int MagicGuard = 554;
constexpr int RitualGuard = 555;

constexpr std::int32_t Goodbye = 5;
constexpr std::int32_t Owner = 6;
constexpr std::int32_t WhoAreYou = 7;
constexpr std::int32_t Lakemere = 8;
constexpr std::int32_t OnlyMerchant = 9;
constexpr std::int32_t Vezereve = 10;
constexpr std::int32_t Truth = 11;
constexpr std::int32_t Magic = 12;
constexpr std::int32_t Skygates = 13;
constexpr std::int32_t Bind = 16;
constexpr std::int32_t Improved = 24;
constexpr std::int32_t NicoBack = 25;
constexpr std::int32_t When = 26;
constexpr const char* AskOwner = "What is the owner's name, and where did he go?";
constexpr const char* AskLakemere = "What have you heard of Lakemere?";
constexpr const char* AskMagic = "There is a problem with magic?";
constexpr const char* AskSkygates = "What is wrong with the skygates?";
constexpr const char* AskBind = "How do you bind a spell?";
constexpr const char* AskNicoBack = "Has Nico come back?";
constexpr const char* AskImproved = "Magic has improved?";

} // namespace

AltomarConversationProcess::AltomarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AltomarConversationProcess");
    init({Npc});
}

bool AltomarConversationProcess::step(std::int32_t current)
{
    NPCRecord* altomar = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    auto goodbye = [this] {
        addChoice(Goodbye, nullptr, getFlag(KnowsName) ? "Goodbye, Altomar." : "Goodbye.");
        offerChoices();
    };
    auto noReagents = [this, altomar] {
        sayVoiced(altomar, "There are no reagents to buy, I am afraid.");
        sayVoiced(altomar, "The owner is gone, perhaps for good.");
    };
    auto nicoOrOwner = [this] {
        if (getFlag(NicoGuard))
            addChoice(NicoBack, nullptr, AskNicoBack);
        else
            addChoice(Owner, nullptr, AskOwner);
    };
    auto nicoJournal = [this] {
        addJournalEntryOnce(NicoGuard,
                            makeUiLine("Nico, the capital's reagent merchant, went to Lakemere to fetch his brother."),
                            false);
    };
    switch (current) {
    case 1:
        if (getFlag(OwnerFreed))
            then(20);
        else if (getFlag(CompassionCleansed))
            then(22);
        else
            then(getFlag(FirstConvo) ? 21 : 4);
        return true;
    case 2:
        if (!getFlag(OwnerFreed)) {
            sayLineUnstaged(altomar, "Greetings.");
        } else if (!getFlag(AdmiredGoods)) {
            setFlag(AdmiredGoods);
            sayLineUnstaged(altomar, "Such exquisite items in this shop!");
        }
        end();
        return true;
    case 4:
        setFlag(FirstConvo);
        noReagents();
        addChoice(Owner, nullptr, AskOwner);
        addChoice(WhoAreYou, nullptr, "Who are you?");
        goodbye();
        return true;
    case WhoAreYou:
        sayVoiced(altomar, "I am Altomar, a mage.");
        setFlag(KnowsName);
        addChoice(Owner, nullptr, AskOwner);
        goodbye();
        return true;
    case Owner:
        sayVoiced(altomar, "The owner is Nico.");
        sayVoiced(altomar, "He went to Lakemere to help his brother.");
        sayVoiced(altomar, "He may not return.");
        sayVoiced(altomar, "The city is without reagents until he does.");
        nicoJournal();
        addChoice(OnlyMerchant, nullptr, "Is Nico the only reagent merchant?");
        addChoice(Lakemere, nullptr, AskLakemere);
        goodbye();
        return true;
    case Lakemere:
        sayVoiced(altomar, "Lakemere is worse off than Vezereve. It has fallen to brigands.");
        sayVoiced(altomar, "Nico went there to fetch his brother.");
        nicoJournal();
        addChoice(OnlyMerchant, nullptr, "Is he the only merchant?");
        addChoice(Vezereve, nullptr, "How are things in Vezereve?");
        goodbye();
        return true;
    case OnlyMerchant:
        sayVoiced(altomar, "I know of no other.");
        addChoice(Lakemere, nullptr, AskLakemere);
        goodbye();
        return true;
    case Vezereve:
        sayVoiced(altomar, "In Vezereve truth and magic are being twisted.");
        sayVoiced(altomar, "I came here for a better life.");
        addChoice(Magic, nullptr, AskMagic);
        addChoice(Truth, nullptr, "Truth is being twisted?");
        goodbye();
        return true;
    case Truth:
        sayVoiced(altomar, "Honesty has been abandoned there.");
        sayVoiced(altomar, "Do not believe its people.");
        addJournalEntryOnce(VezereveGuard, makeUiLine("Altomar says honesty has been abandoned in Vezereve."), false);
        addChoice(Magic, nullptr, AskMagic);
        goodbye();
        return true;
    case Magic:
        sayVoiced(altomar, "Spells can no longer be bound into spell books. Linear spells and scrolls still work.");
        sayVoiced(altomar, "The skygates are wrong.");
        sayVoiced(altomar, "And I lack reagents for my experiments.");
        addJournalEntryOnce(MagicGuard,
                            makeUiLine("Spells can no longer be bound into spell books, and the skygates are wrong."),
                            false);
        addChoice(Bind, nullptr, AskBind);
        addChoice(Skygates, nullptr, AskSkygates);
        goodbye();
        return true;
    case Skygates:
        sayVoiced(altomar, "The skygates do nothing, likely because of the moons.");
        sayVoiced(altomar, "Nico knows more.");
        addChoice(When, nullptr, "When did this happen?");
        addChoice(Magic, nullptr, AskMagic);
        goodbye();
        return true;
    case When:
        sayVoiced(altomar, "Magic began to decay not long after the columns appeared.");
        addChoice(Magic, nullptr, AskMagic);
        goodbye();
        return true;
    case Bind:
        sayVoiced(altomar, "Draw a binding pentagram and mark its points with candles.");
        sayVoiced(altomar, "Place the scroll and the reagents at its centre.");
        sayVoiced(altomar, "Light the candles.");
        sayVoiced(altomar, "Speak the incantation.");
        sayVoiced(altomar, "A wrong step or a missing reagent costs you scroll and reagents.");
        if (avatar)
            avatar->learnSpell(BindSpell);
        addJournalEntryOnce(RitualGuard,
                            makeUiLine("The ritual of binding: a pentagram with candles at its points, the scroll and "
                                       "reagents at its centre, the candles lit, the incantation spoken."),
                            false);
        if (getFlag(CompassionCleansed))
            addChoice(NicoBack, nullptr, AskNicoBack);
        else
            addChoice(Skygates, nullptr, "What about the skygates?");
        goodbye();
        return true;
    case 17:
        sayVoiced(altomar, "Only reagents are sold here, and none until Nico returns.");
        addChoice(Lakemere, nullptr, AskLakemere);
        goodbye();
        return true;
    case 20:
        sayVoiced(altomar, "Avatar! Nico told me how you saved him in Lakemere.");
        sayVoiced(altomar, "And Vezereve is set right.");
        end();
        return true;
    case 21:
        sayVoiced(altomar, "I hope you are well.");
        addChoice(Owner, nullptr, "The shop's owner?");
        addChoice(Vezereve, nullptr, "How are things in Vezereve?");
        addChoice(Magic, nullptr, "What is wrong with magic?");
        addChoice(Goodbye, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case 22:
        sayVoiced(altomar, "You have improved the state of magic, Avatar.");
        if (!getFlag(NicoGuard))
            noReagents();
        nicoOrOwner();
        addChoice(Improved, nullptr, AskImproved);
        goodbye();
        return true;
    case Improved:
        sayVoiced(altomar, "The first circle reopened when the shrine was cleansed. I can bind spells again.");
        sayVoiced(altomar, "Could magic be tied to the shrines?");
        addJournalEntryOnce(ImprovedGuard,
                            makeUiLine("The first circle of magic reopened when the shrine of compassion was "
                                       "cleansed."),
                            false);
        addChoice(Bind, nullptr, AskBind);
        nicoOrOwner();
        goodbye();
        return true;
    case NicoBack:
        sayVoiced(altomar, "Nico has not returned. I hope he is well.");
        addChoice(Improved, nullptr, AskImproved);
        goodbye();
        return true;
    default:
        return false;
    }
}
