// Zuriv's scenes of the reunion at Vezereve, Blackgaol, Rerov and Dodozevi's past.
#include "talk/dialogues/CorvinaConversationProcess.h"

namespace {

// State 60 tests flag 346 under the same name, so the number has to agree in both places. The same
// holds for ThornwickAvailable, NoTrustCorvina and ForgivenessTalked, which the opening reads.
constexpr int KnowsAboutHerFather = 346;
constexpr int VezereveAvailable = 304;
constexpr int RerovAvailable = 305;
constexpr int ThornwickAvailable = 315;
constexpr int NoTrustCorvina = 344;
constexpr int ForgivenessTalked = 522;
constexpr int NoChoiceGuard = 644;
constexpr int ThreatGuard = 645;
constexpr int NoTrustGuard = 646;
constexpr int LensRumourGuard = 647;
constexpr int HidingGuard = 653;
constexpr int CruiseGuard = 654;
constexpr int ReturnBelongings = 13;
constexpr int CellReward = 5783;
constexpr int CellRewardTag = 40;

constexpr std::int32_t Menu = CorvinaConversationProcess::MenuState;

constexpr const char* BelieveYou = "I would like to believe thee.";
constexpr const char* NoChoice = "What dost thou mean, no choice?";
constexpr const char* NoTimeGoodbye = "I have no time for this. Goodbye.";
constexpr const char* ITrustYou = "All right. I trust thee.";
constexpr const char* OnceBitten = "Once bitten, twice shy.";
constexpr const char* WhoWereYourParents = "Who were thy parents?";
constexpr const char* HowLong = "How long hast thou been with him?";
constexpr const char* HeRaisedYou = "He raised thee and brought thee into the business.";

} // namespace

// Shared by states 75 and 77, which differ in the first line alone. The reunion is settled by its
// two replies: 80 forgives, 72 refuses.
void CorvinaConversationProcess::vexmireExchange(const char* opening)
{
    says(opening);
    avatarSays("Did Dodozevi send thee?");
    says("Vexmire was my own idea.");
    says("I have grown fond of thee.");
    avatarSays("I see.");
    reply(80, ITrustYou);
    reply(72, OnceBitten);
    offerChoices();
}

// Both flags are needed. ForgivenessTalked keeps the opening at Vezereve from starting over at 79,
// and NoTrustCorvina makes it choose 78, where the question is put again. With the first flag
// alone the opening would go to 134, as if all were forgiven.
void CorvinaConversationProcess::withoutTrust()
{
    setFlag(NoTrustCorvina);
    setFlag(ForgivenessTalked);
}

// Ends the talk itself, so states 121 to 123 must not name a next state after calling it.
void CorvinaConversationProcess::hideUntilCleared()
{
    says("I will hide until our names are cleared, and meet thee at the Verevir docks.");
    avatarSays("Be careful.");
    says("Goodbye.");
    journalOnce(HidingGuard, "Zuriv will hide until our names are cleared and meet me at the Verevir docks.");
    end();
}

// The ways out of 63, 65, 70, 71 and 74 come together at 73, where the belongings are handed over.
// From there the talk ends in 72 or 81, or passes through 80 to the menu. A number without a case
// here returns false, so that sceneStep() can ask the next group.
bool CorvinaConversationProcess::reunion(std::int32_t current)
{
    switch (current) {
    case 79:
        // These flags are set whatever the avatar answers: 304 and 305 unlock the Vezereve and
        // Rerov rows of the menu, and ThornwickAvailable is one of the two flags that end the
        // welcome scene at Verevir.
        setFlag(RerovAvailable);
        setFlag(ThornwickAvailable);
        setFlag(VezereveAvailable);
        says("Thou art here at last.");
        reply(65, "What art thou doing here?");
        reply(63, "Did thy boss send thee to hand me over again?");
        offerChoices();
        return true;
    case 63:
    case 65:
        // The two states share one body: 65 alone has the outburst, 63 alone writes the journal
        // entry, and both go on to the same three replies.
        if (current == 65) {
            says("I know thou art upset.");
            avatarSays("Upset? I was handed over like cargo!");
        }
        says("Dodozevi had no choice.");
        if (current == 63)
            journalOnce(NoChoiceGuard, "Zuriv says Dodozevi had no choice but to hand me over.");
        reply(71, BelieveYou);
        reply(70, NoChoice);
        reply(66, NoTimeGoodbye);
        offerChoices();
        return true;
    case 64:
        says("Thou art happy to see me? I thought thou wouldst be angry.");
        reply(68, "I was angry, but I forgave thee.");
        reply(69, "Angry? Just because thou handed me over?");
        reply(66, NoTimeGoodbye);
        offerChoices();
        return true;
    case 68:
        // Forgiveness given at once goes past 73, so the hand-over scene there is not played on
        // this path.
        then(80);
        return true;
    case 69:
        then(65);
        return true;
    case 66:
        says("I am disappointed, but I understand.");
        then(73);
        return true;
    case 70:
        says("Dureviriri came with his Scaleguard.");
        says("He threatened to destroy the town unless we handed thee over.");
        journalOnce(ThreatGuard, "Dureviriri threatened to destroy Rozezidad'o Rid unless I was handed over.");
        reply(74, "I do not believe thee.");
        reply(73, "And I am supposed to trust thee?");
        reply(66, NoTimeGoodbye);
        offerChoices();
        return true;
    case 71:
        says("I went into Vexmire for thee.");
        avatarSays("Did Dodozevi send thee?");
        says("Vexmire was my own idea.");
        then(73);
        return true;
    case 74:
        then(73);
        return true;
    case 73:
        says("I brought thee something.");
        says("A sign of good faith.");
        addGesture(getParticipant(0), 125, 0);
        addGesture(avatarRecord(), 126, 0);
        // No reply from here leads back to 73, and a settled reunion opens on 78 or 134 instead of
        // 79, so the opening does not bring this effect round again.
        runTriggerEffect(ReturnBelongings);
        reply(77, "My backpack! Where didst thou get it?");
        reply(81, "I cannot trust thee. Goodbye.");
        offerChoices();
        return true;
    case 77:
        vexmireExchange("Dodozevi gave it to me to bring to thee. I almost lost it in Vexmire.");
        return true;
    case 75:
        vexmireExchange("I went into Vexmire for thee.");
        return true;
    case 72:
        says("Forgiveness seems not to be thy virtue.");
        says("I will be here if thou forgivest me.");
        withoutTrust();
        journalOnce(NoTrustGuard, "I did not forgive Zuriv. She will wait at Vezereve.");
        end();
        return true;
    // A refusal like 72 but without the journal entry; the flags still make the next opening ask
    // again.
    case 76:
        says("I will be here if thou changest thy mind.");
        withoutTrust();
        end();
        return true;
    case 78:
        says("Hast thou thought about it?");
        reply(80, "Yes. I forgive thee.");
        reply(81, "Yes, and I still do not believe thee.");
        offerChoices();
        return true;
    case 80:
        says("The right decision. But what now that Dureviriri has the Lexicon?");
        avatarSays("It is safe while he lacks the red and the blue lens.");
        says("Rumour puts one lens with a gargoyle in Thornwick and one in Rerov.");
        says("For Thornwick I can only take thee to Verevir.");
        journalOnce(LensRumourGuard, "The lenses may be with a gargoyle in Thornwick and somewhere in Rerov.");
        // Undoes an earlier refusal; without it, an avatar who came here from 78 would be asked
        // the same question on the next visit. ForgivenessTalked is set as well because the paths
        // through 68 and 77 can arrive with it still unset.
        clearFlag(NoTrustCorvina);
        setFlag(ForgivenessTalked);
        then(Menu);
        return true;
    case 81:
        says("I am disappointed.");
        says("Would a liar have risked her life for thee?");
        says("I will be here if thou forgivest me.");
        // Shares its guard with state 72, so refusing more than once leaves one entry.
        journalOnce(NoTrustGuard, "I did not forgive Zuriv. She will wait at Vezereve.");
        withoutTrust();
        end();
        return true;
    case 134:
        says("Vezereve is recovering.");
        avatarSays("Slowly.");
        says("Thanks to thee.");
        avatarSays("Thanks to us.");
        says("Where now?");
        reply(Menu, "I would like to go somewhere else.");
        reply(120, "I want to visit Thornwick.");
        reply(119, "Let us go to Rerov.");
        offerChoices();
        return true;
    case 119:
        says("A fortune reading, then. Rerov.");
        // Goes to the voyage state without the menu's flag test: step() finds the Rerov row by
        // state 92 and calls voyage(3), which sails if the avatar is on the ship.
        then(ToRerov);
        return true;
    case 120:
        says("Thornwick has no docks. I will drop thee at Verevir.");
        then(ToVerevir);
        return true;
    default:
        return false;
    }
}

bool CorvinaConversationProcess::blackgaolAndRerov(std::int32_t current)
{
    switch (current) {
    case 113:
        says("Thank thee for getting me out.");
        giveItem(avatarRecord(), CellReward, CellRewardTag, 1);
        avatarSays("I could not leave thee here.");
        says("And I would have thought less of thee if thou hadst.");
        says("Now we are both fugitives.");
        says("To clear our names thou must remind Thornwick what justice is.");
        avatarSays("The Shrine of Justice, then.");
        says("It is next.");
        // The three answers differ in a single line; 121, 122 and 123 then all call
        // hideUntilCleared(), so the same entry is due whichever is chosen.
        reply(123, "All right. Goodbye.");
        reply(122, "How do I cleanse it?");
        reply(121, "I agree. The Shrine of Justice next.");
        offerChoices();
        return true;
    case 121:
        says("Then thou wilt need the mantra, the sigil and the glyph.");
        hideUntilCleared();
        return true;
    case 122:
        says("As for the other shrines: the mantra, the sigil and the glyph.");
        hideUntilCleared();
        return true;
    case 123:
        says("Remember the mantra, the sigil and the glyph.");
        hideUntilCleared();
        return true;
    case 124:
        says("There is unfinished business in Rerov.");
        reply(126, "Yes, but I want to go elsewhere.");
        reply(125, "Yes. I will take care of it.");
        offerChoices();
        return true;
    case 125:
        says("I will wait. Do not forget the blue lens.");
        end();
        return true;
    case 126:
        says("A pleasure cruise is possible.");
        says("But nothing gets done without the lenses. Where to?");
        journalOnce(CruiseGuard, "Zuriv reminded me that nothing gets done without the lenses.");
        // The three ports are offered here without regard to their menu flags: 127 gives state 89
        // and value 0, 128 gives 90 and 1, 129 gives 91 and 2. 130 stays at Rerov.
        reply(130, "Never mind. Back to Rerov.");
        reply(129, "Vezereve.");
        reply(128, "Rozezidad'o Rid.");
        reply(127, "Verevir.");
        offerChoices();
        return true;
    case 127:
        says("Whatever thou sayest.");
        then(ToVerevir);
        return true;
    case 128:
        says("My old home town.");
        then(ToRozezidadoRid);
        return true;
    case 129:
        says("Did we not just come from there?");
        avatarSays("Please.");
        says("Hang on.");
        then(ToVezereve);
        return true;
    case 130:
        says("For the best. Do not forget the blue lens.");
        end();
        return true;
    // 103 and 111 offer each other, so the avatar can go back and forth between them; 99 is the
    // way out and leads to the menu.
    case 52:
        avatarSays("I thought thou and Dodozevi were a couple.");
        says("He is more like a father to me.");
        reply(111, WhoWereYourParents);
        reply(103, HowLong);
        reply(99, HeRaisedYou);
        offerChoices();
        return true;
    case 103:
        says("Almost all my life.");
        says("He has a soft heart and took in several orphans.");
        reply(111, WhoWereYourParents);
        reply(99, HeRaisedYou);
        offerChoices();
        return true;
    case 111:
        says("My mother was a cook who died young.");
        says("My father was a sailor who died in a storm before I was born.");
        // The guard counts as knowledge in state 60: with it set, the avatar there starts from
        // what Zuriv has told here.
        journalOnce(KnowsAboutHerFather, "Zuriv's father was a sailor who died before she was born.");
        reply(103, HowLong);
        reply(99, HeRaisedYou);
        offerChoices();
        return true;
    case 99:
        says("His business is honest enough, whatever they say.");
        avatarSays("I did not say otherwise.");
        says("Thou wert thinking it.");
        avatarSays("I was thinking of a few hours of rest.");
        says("Rest? With thee?");
        avatarSays("Why not?");
        says("Later.");
        then(Menu);
        return true;
    case 51:
        says("I will stay with the ship.");
        says("Lord Harrowmere knows the best way to Thornwick.");
        avatarSays("Wilt thou not come?");
        says("Thornwick wants my head as much as thine.");
        avatarSays("Then stay.");
        says("I intend to.");
        says("Go.");
        journalOnce(636, "Lord Harrowmere knows the best way to Thornwick; Zuriv stays with the ship.");
        end();
        return true;
    case 97:
        says("Is that the dragon's head?");
        says("Then we go back to Darevuz.");
        says("Say the word.");
        // The menu offers Darevuz only when flag 321 is set and Zuriv is somewhere else.
        then(Menu);
        return true;
    default:
        return false;
    }
}
