/*
 * Runs one character's talk as a numbered state machine. step() receives a step number, speaks
 * that step's lines and then queues another step, shows a menu or ends the talk. The id of a
 * choice is also the number of the case that answers it, so the menus form the links between
 * cases. Story flags pick the opening and decide which topics and which farewell appear, while the
 * lambdas at the top of step() keep wording shared by several cases in one place.
 */
#include "talk/dialogues/AltomarConversationProcess.h"

#include "npc/NPCRecord.h"

namespace altomartalk {

// Flag numbers and step numbers are separate sets that overlap: OwnerFreed and Lakemere are both
// 8, yet one goes to getFlag() and the other to addChoice(). Flag 2 is also read by the Amoranth
// and Angus talks, so its number must stay the same in all three.
constexpr int CompassionCleansed = 2;
constexpr int OwnerFreed = 8;
constexpr int AdmiredGoods = 10;
constexpr int KnowsName = 66;
constexpr int FirstConvo = 405;
// The Guard flags are the keys under which addJournalEntryOnce() files each entry, so two
// different entries must not share one. NicoGuard is also read with getFlag() to tell whether the
// player has already heard about Nico.
constexpr int ImprovedGuard = 551;
constexpr int NicoGuard = 552;
constexpr int VezereveGuard = 553;
constexpr int MagicGuard = 554;
constexpr int RitualGuard = 555;

// Each value serves both as a choice id and as a case label in step(). A new one must also avoid
// the plain labels 1, 2, 4, 17, 20, 21 and 22, because a switch with two equal labels does not
// compile.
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

} // namespace altomartalk

AltomarConversationProcess::AltomarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AltomarConversationProcess");
    // The order of this list fixes the index used by getParticipant(): the sole entry, Altomar, is
    // participant 0.
    init({Npc});
}

// Returns true for every step it handles and false for a number it has no case for. The flags are
// read afresh on each call, so a flag set in one step already shapes the menu of the next.
bool AltomarConversationProcess::step(std::int32_t current)
{
    NPCRecord* altomar = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Closes a menu: it adds the farewell and then calls offerChoices(), so a case has to add its
    // topics before calling it. The name is used only once KnowsName is set.
    auto goodbye = [this] {
        addChoice(altomartalk::Goodbye, nullptr, getFlag(altomartalk::KnowsName) ? "Goodbye, Altomar." : "Goodbye.");
        offerChoices();
    };
    // Shared by the first meeting and by the talk after the shrine is cleansed, where the player
    // may still not know why the shop is empty.
    auto noReagents = [this, altomar] {
        sayVoiced(altomar, "There are no reagents to buy, I am afraid.");
        sayVoiced(altomar, "The owner is gone, perhaps for good.");
    };
    // Offers one of two topics about the same man: whether Nico is back if his story is already in
    // the journal, otherwise who the owner is. It only adds the choice, so goodbye() must still
    // follow.
    auto nicoOrOwner = [this] {
        if (getFlag(altomartalk::NicoGuard))
            addChoice(altomartalk::NicoBack, nullptr, altomartalk::AskNicoBack);
        else
            addChoice(altomartalk::Owner, nullptr, altomartalk::AskOwner);
    };
    // Both the Owner and Lakemere steps tell this story, and they use the same guard so that
    // either order leads to the same single entry.
    auto nicoJournal = [this] {
        addJournalEntryOnce(altomartalk::NicoGuard,
                            makeUiLine("Nico, the capital's reagent merchant, went to Lakemere to fetch his brother."),
                            false);
    };
    switch (current) {
    // Picks the opening, latest story state first. With OwnerFreed and CompassionCleansed both
    // set, step 20 wins over 22; the first-meeting flag matters only while neither is set.
    case 1:
        if (getFlag(altomartalk::OwnerFreed))
            then(20);
        else if (getFlag(altomartalk::CompassionCleansed))
            then(22);
        else
            then(getFlag(altomartalk::FirstConvo) ? 21 : 4);
        return true;
    case 2:
        // Until the owner is freed the greeting repeats on each run. Afterwards AdmiredGoods
        // limits the remark to one time, and later runs go straight to end() without a word.
        if (!getFlag(altomartalk::OwnerFreed)) {
            sayLineUnstaged(altomar, "Greetings.");
        } else if (!getFlag(altomartalk::AdmiredGoods)) {
            setFlag(altomartalk::AdmiredGoods);
            sayLineUnstaged(altomar, "Such exquisite items in this shop!");
        }
        end();
        return true;
    case 4:
        // Set before any choice is shown, so even a player who leaves at once gets step 21 rather
        // than this introduction next time.
        setFlag(altomartalk::FirstConvo);
        noReagents();
        addChoice(altomartalk::Owner, nullptr, altomartalk::AskOwner);
        addChoice(altomartalk::WhoAreYou, nullptr, "Who are you?");
        goodbye();
        return true;
    case altomartalk::WhoAreYou:
        sayVoiced(altomar, "I am Altomar, a mage.");
        // Must come before goodbye(), which reads this flag: the menu of this very step already
        // says "Goodbye, Altomar."
        setFlag(altomartalk::KnowsName);
        addChoice(altomartalk::Owner, nullptr, altomartalk::AskOwner);
        goodbye();
        return true;
    case altomartalk::Owner:
        sayVoiced(altomar, "The owner is Nico.");
        sayVoiced(altomar, "He went to Lakemere to help his brother.");
        sayVoiced(altomar, "He may not return.");
        sayVoiced(altomar, "The city is without reagents until he does.");
        nicoJournal();
        addChoice(altomartalk::OnlyMerchant, nullptr, "Is Nico the only reagent merchant?");
        addChoice(altomartalk::Lakemere, nullptr, altomartalk::AskLakemere);
        goodbye();
        return true;
    case altomartalk::Lakemere:
        sayVoiced(altomar, "Lakemere is worse off than Vezereve. It has fallen to brigands.");
        sayVoiced(altomar, "Nico went there to fetch his brother.");
        nicoJournal();
        // Lakemere and OnlyMerchant offer each other, so the player can go round between them; the
        // way on to wider news is the Vezereve choice below.
        addChoice(altomartalk::OnlyMerchant, nullptr, "Is he the only merchant?");
        addChoice(altomartalk::Vezereve, nullptr, "How are things in Vezereve?");
        goodbye();
        return true;
    case altomartalk::OnlyMerchant:
        sayVoiced(altomar, "I know of no other.");
        addChoice(altomartalk::Lakemere, nullptr, altomartalk::AskLakemere);
        goodbye();
        return true;
    case altomartalk::Vezereve:
        sayVoiced(altomar, "In Vezereve truth and magic are being twisted.");
        sayVoiced(altomar, "I came here for a better life.");
        addChoice(altomartalk::Magic, nullptr, altomartalk::AskMagic);
        addChoice(altomartalk::Truth, nullptr, "Truth is being twisted?");
        goodbye();
        return true;
    case altomartalk::Truth:
        sayVoiced(altomar, "Honesty has been abandoned there.");
        sayVoiced(altomar, "Do not believe its people.");
        addJournalEntryOnce(altomartalk::VezereveGuard, makeUiLine("Altomar says honesty has been abandoned in Vezereve."), false);
        // Truth leads on only to Magic, while Vezereve offers both, so a player who asks about
        // magic first is not led back to this topic from there.
        addChoice(altomartalk::Magic, nullptr, altomartalk::AskMagic);
        goodbye();
        return true;
    case altomartalk::Magic:
        sayVoiced(altomar, "Spells can no longer be bound into spell books. Linear spells and scrolls still work.");
        sayVoiced(altomar, "The skygates are wrong.");
        sayVoiced(altomar, "And I lack reagents for my experiments.");
        addJournalEntryOnce(altomartalk::MagicGuard,
                            makeUiLine("Spells can no longer be bound into spell books, and the skygates are wrong."),
                            false);
        // Magic is the hub of this branch: Skygates and When both offer it again, so their extra
        // news does not cut the player off from the binding ritual.
        addChoice(altomartalk::Bind, nullptr, altomartalk::AskBind);
        addChoice(altomartalk::Skygates, nullptr, altomartalk::AskSkygates);
        goodbye();
        return true;
    case altomartalk::Skygates:
        sayVoiced(altomar, "The skygates do nothing, likely because of the moons.");
        sayVoiced(altomar, "Nico knows more.");
        addChoice(altomartalk::When, nullptr, "When did this happen?");
        addChoice(altomartalk::Magic, nullptr, altomartalk::AskMagic);
        goodbye();
        return true;
    case altomartalk::When:
        sayVoiced(altomar, "Magic began to decay not long after the columns appeared.");
        addChoice(altomartalk::Magic, nullptr, altomartalk::AskMagic);
        goodbye();
        return true;
    case altomartalk::Bind:
        sayVoiced(altomar, "Draw a binding pentagram and mark its points with candles.");
        sayVoiced(altomar, "Place the scroll and the reagents at its centre.");
        sayVoiced(altomar, "Light the candles.");
        sayVoiced(altomar, "Speak the incantation.");
        sayVoiced(altomar, "A wrong step or a missing reagent costs you scroll and reagents.");
        // The spell is taught simply by hearing the explanation, and again each time this step
        // runs. The check guards the call through the pointer; without an avatar record the lines
        // and the journal entry still go ahead.
        if (avatar)
            avatar->learnSpell(BindSpell);
        addJournalEntryOnce(altomartalk::RitualGuard,
                            makeUiLine("The ritual of binding: a pentagram with candles at its points, the scroll and "
                                       "reagents at its centre, the candles lit, the incantation spoken."),
                            false);
        // This step is reached from Magic before the cleansing and from Improved after it. The
        // flag picks a follow-up that fits the branch: the skygates in the earlier talk, Nico's
        // return in the later one.
        if (getFlag(altomartalk::CompassionCleansed))
            addChoice(altomartalk::NicoBack, nullptr, altomartalk::AskNicoBack);
        else
            addChoice(altomartalk::Skygates, nullptr, "What about the skygates?");
        goodbye();
        return true;
    case 17:
        sayVoiced(altomar, "Only reagents are sold here, and none until Nico returns.");
        addChoice(altomartalk::Lakemere, nullptr, altomartalk::AskLakemere);
        goodbye();
        return true;
    // Final state of the talk: no choices, and since case 1 tests OwnerFreed first, each later
    // conversation opens here.
    case 20:
        sayVoiced(altomar, "Avatar! Nico told me how you saved him in Lakemere.");
        sayVoiced(altomar, "And Vezereve is set right.");
        end();
        return true;
    case 21:
        sayVoiced(altomar, "I hope you are well.");
        addChoice(altomartalk::Owner, nullptr, "The shop's owner?");
        addChoice(altomartalk::Vezereve, nullptr, "How are things in Vezereve?");
        addChoice(altomartalk::Magic, nullptr, "What is wrong with magic?");
        // Builds its own closing instead of calling goodbye(), so the farewell here stays plain
        // even when the player knows his name.
        addChoice(altomartalk::Goodbye, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case 22:
        sayVoiced(altomar, "You have improved the state of magic, Avatar.");
        // Explains the empty shop only to a player without the Nico entry. That makes sense of the
        // Owner question which nicoOrOwner() then adds; with the flag set, both are replaced by
        // asking after Nico.
        if (!getFlag(altomartalk::NicoGuard))
            noReagents();
        nicoOrOwner();
        addChoice(altomartalk::Improved, nullptr, altomartalk::AskImproved);
        goodbye();
        return true;
    case altomartalk::Improved:
        sayVoiced(altomar, "The first circle reopened when the shrine was cleansed. I can bind spells again.");
        sayVoiced(altomar, "Could magic be tied to the shrines?");
        addJournalEntryOnce(altomartalk::ImprovedGuard,
                            makeUiLine("The first circle of magic reopened when the shrine of compassion was "
                                       "cleansed."),
                            false);
        // Improved and NicoBack lead to each other once the Nico entry exists, and Bind returns to
        // NicoBack, so the whole later branch can be heard in any order.
        addChoice(altomartalk::Bind, nullptr, altomartalk::AskBind);
        nicoOrOwner();
        goodbye();
        return true;
    case altomartalk::NicoBack:
        sayVoiced(altomar, "Nico has not returned. I hope he is well.");
        addChoice(altomartalk::Improved, nullptr, altomartalk::AskImproved);
        goodbye();
        return true;
    // The Goodbye choice, 5, has no case of its own and would end up here, which is why no reply
    // is spoken to it.
    default:
        return false;
    }
}
