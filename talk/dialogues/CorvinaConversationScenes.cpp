// Zuriv's story scenes: the first meeting and the proof, the voyage drawn to Gorvath and the
// news of Dodozevi, the ruler, the Abyss, the Lexicon and the farewell, and the scenes only
// trigger or schedule data start.
#include "talk/dialogues/CorvinaConversationProcess.h"

namespace corvinaconversationscenes {

// Several of these flags steer the opening and the menu, so their numbers have to match there.
// BuccdenAvailable, for one, is the 303 that stands as a bare number in the Rozezidad'o Rid row of
// Destinations.
constexpr int DrawnToGorvath = 12;
constexpr int ProofQuestReceived = 89;
constexpr int FirstCorvinaConvo = 90;
constexpr int MetCorvina = 91;
constexpr int NeedSeaChart = 199;
constexpr int ProofQuestRefused = 291;
constexpr int BuccdenAvailable = 303;
// Two flags that are easy to confuse: 345 is set when the avatar insists on who her father was
// (state 62), 346 guards the entry made when she tells what she believes about him (state 111).
constexpr int KnowsHerFather = 345;
constexpr int KnowsAboutHerFather = 346;
constexpr int FirstMeetingRan = 750;
constexpr int RerovLensGuard = 648;
constexpr int StormwatchGuard = 650;
constexpr int BookGuard = 651;
constexpr int AbbeyGuard = 652;
constexpr int BlueLens = 5449;
constexpr int VorlasseAvailable = 309;
constexpr int GorvathEntranceRevealed = 311;
constexpr int GuildAccepted = 338;
constexpr int TalkedAboutLater = 351;
constexpr int GotLaid = 475;
constexpr int AbyssWayGuard = 655;

constexpr std::int32_t Menu = CorvinaConversationProcess::MenuState;

constexpr const char* TakeTheHelm = "Let me take the helm.";
constexpr const char* SomewhereElse = "I would like to go somewhere else.";
constexpr const char* FoundWhatIMustDo = "I found out what I must do to defeat the Usurper.";
constexpr const char* WhatKindOfProof = "What kind of proof?";
constexpr const char* WhoIsYourEmployer = "Who is thine employer?";
constexpr const char* MustGo = "I must be going.";
constexpr const char* TooShady = "This feels too shady for me.";
constexpr const char* WhereNow = "Where do we go now?";
constexpr const char* UsurperBroughtUs = "The Usurper brought us here.";
constexpr const char* DodozeviIsDead = "Dodozevi is dead.";
constexpr const char* CannotDefeatHim = "I am not sure I can defeat the Usurper.";

} // namespace corvinaconversationscenes

// The meeting runs from 100 through 6, 8 or 9 to 10, and the replies then narrow down to two ends:
// 11 refuses the proof quest and 16 accepts it. No reply leads back, so the longest way on is 10,
// 13, 12, 15, 16. States 4, 5 and 18 to 20 belong to the later talks at Verevir.
bool CorvinaConversationProcess::firstMeeting(std::int32_t current)
{
    switch (current) {
    case 100:
        // If state 100 is started again, the flag ends the talk before a line is spoken.
        if (getFlag(corvinaconversationscenes::FirstMeetingRan)) {
            end();
            return true;
        }
        setFlag(corvinaconversationscenes::FirstMeetingRan);
        says("I have been shadowing thee, but I did not expect to meet thee like this.");
        reply(6, "Who art thou?");
        reply(9, "What dost thou mean, shadowing?");
        reply(8, "Thank thee. I thought it was over for me.");
        offerChoices();
        return true;
    case 6:
        says("I am Zuriv, and my employer has business with the true Avatar.");
        then(10);
        return true;
    case 8:
        says("No thanks are needed.");
        says("My name is Zuriv.");
        says("If thou art the Avatar, my employer would not want thee dead.");
        then(10);
        return true;
    case 9:
        says("My name first: Zuriv.");
        says("My employer has business with thee.");
        then(10);
        return true;
    case 10:
        setFlag(corvinaconversationscenes::MetCorvina);
        journalOnce(corvinaconversationscenes::FirstCorvinaConvo, "A pirate woman named Zuriv saved me from Dureviriri's ambush.");
        reply(13, "What dost thou mean, if I really am the Avatar?");
        reply(12, corvinaconversationscenes::WhoIsYourEmployer);
        reply(11, "I am busy and must go.");
        offerChoices();
        return true;
    case 11:
        says("Fine. I will be at the Verevir docks if thou changest thy mind.");
        says("Thou wilt need my employer sooner or later.");
        // ProofQuestReceived stays unset on a refusal, so the welcome at Verevir goes to 20 and
        // asks again.
        journalOnce(corvinaconversationscenes::ProofQuestRefused, "I turned down Zuriv's request for proof.");
        end();
        return true;
    case 12:
        says("My employer is Dodozevi. He will tell thee the rest, but first I need proof.");
        reply(16, corvinaconversationscenes::WhatKindOfProof);
        reply(15, "Why dost thou need proof?");
        reply(11, "I have to pass.");
        offerChoices();
        return true;
    case 13:
        says("How can I know thou art the Avatar? My employer tolerates no errors.");
        reply(12, corvinaconversationscenes::WhoIsYourEmployer);
        reply(17, "I do not like the sound of this.");
        reply(11, corvinaconversationscenes::MustGo);
        offerChoices();
        return true;
    case 15:
        says("No offence, but I have never seen thee.");
        says("My employer needs proof.");
        says("Art thou ready to prove thyself?");
        reply(16, corvinaconversationscenes::WhatKindOfProof);
        reply(11, corvinaconversationscenes::TooShady);
        offerChoices();
        return true;
    case 16:
        says("The Runes of Virtue are missing. The true Avatar can find them.");
        says("Bring one to the Verevir docks as proof.");
        says("Take care.");
        // The guard is the flag that the welcome at Verevir tests: once it is set, that scene
        // looks for a rune and chooses 4 or 5 instead of asking through 20.
        journalOnce(corvinaconversationscenes::ProofQuestReceived, "Zuriv wants a Rune of Virtue, brought to the Verevir docks, as proof.");
        end();
        return true;
    case 17:
        says("The land is in turmoil.");
        says("My employer wants it ended, and he has something that helps.");
        says("Bad times call for extreme measures.");
        says("Wilt thou hear him?");
        reply(11, corvinaconversationscenes::TooShady);
        reply(16, corvinaconversationscenes::WhatKindOfProof);
        offerChoices();
        return true;
    case 18:
        then(16);
        return true;
    case 19:
        says("No more answers until I see the proof.");
        says("Come back with a rune.");
        end();
        return true;
    case 20:
        says("Hast thou changed thy mind about the proof?");
        reply(19, "I have changed my mind about nothing. I have questions.");
        reply(18, "Yes. What proof?");
        offerChoices();
        return true;
    case 4:
        says("Hast thou a rune for me?");
        avatarSays("Here it is.");
        says("That will do. I will take thee to my employer at Rozezidad'o Rid.");
        // Unlocks the menu row before sailing. If the avatar is not on the ship, voyage() just
        // ends the talk, and the destination can still be chosen later. The rune is looked for but
        // not taken.
        setFlag(corvinaconversationscenes::BuccdenAvailable);
        then(ToRozezidadoRid);
        return true;
    case 5:
        says("No rune, no meeting.");
        says("I begin to doubt thee.");
        end();
        return true;
    default:
        return false;
    }
}

// Used by 135 and 138. State 138 passes false so that its own choice is not offered again, which
// keeps it from leading back into itself.
void CorvinaConversationProcess::helmOrAbyss(bool belowDecks)
{
    reply(140, corvinaconversationscenes::TakeTheHelm);
    reply(139, "I need to find Lord Harrowmere. He is in the Abyss.");
    if (belowDecks)
        reply(138, "Below decks, for a little fun.");
    reply(corvinaconversationscenes::Menu, corvinaconversationscenes::SomewhereElse);
    offerChoices();
}

// The lines speak of Rozezidad'o Rid in both places that use them, but state 59 alone sails there;
// state 50 goes on to Gorvath, and its journal entry says that the ship is being drawn away.
void CorvinaConversationProcess::backForTheCharts()
{
    says("Thou canst sail the ship thyself now. Back to Rozezidad'o Rid for the charts.");
    avatarSays("Let us go.");
}

// Covers the way to Gorvath, the waiting at the island and, in 54 to 62, the talk after the
// Usurper. That last part is a web whose subjects can be taken in many orders and repeated; 59 is
// the one way out of it, offered by 56, 61 and 62.
bool CorvinaConversationProcess::drawnToGorvath(std::int32_t current)
{
    switch (current) {
    case 53:
        // The opening at Rerov comes here once sacrifice is cleansed and the name is cleared.
        // Without the lens the talk ends, and the next one there meets the same test. With it the
        // case runs on into 50, which is why 50 must stay directly below.
        if (!hasItem(avatarRecord(), corvinaconversationscenes::BlueLens, 0)) {
            says("I will not weigh anchor without the blue lens.");
            avatarSays("We could come back for it.");
            says("We could, and we will not.");
            avatarSays("Thou art stubborn.");
            says("I am the captain.");
            journalOnce(corvinaconversationscenes::RerovLensGuard, "Zuriv will not leave Rerov without the blue lens.");
            end();
            return true;
        }
        [[fallthrough]];
    case 50:
        backForTheCharts();
        // The guard is flag 12. Once it is set, Verevir opens on the plain menu instead of this
        // scene, unless a later stage of the story applies.
        journalOnce(corvinaconversationscenes::DrawnToGorvath, "The ship is being drawn elsewhere on its own.");
        then(ToGorvath);
        return true;
    case 101:
        says("Something strange is happening.");
        says("The ship no longer obeys me.");
        says("We are being taken somewhere.");
        end();
        return true;
    case 115:
        says("This looks like serious trouble.");
        // Two replies share state 132, so the question and the plea get the same answer and
        // neither brings her along.
        reply(132, "What dost thou think we should do?");
        reply(132, "This looks dangerous. Come with me.");
        reply(131, "Stay with the ship. I will look at the island.");
        offerChoices();
        return true;
    case 131:
        says("All right. Be careful.");
        end();
        return true;
    case 132:
        says("I must guard the ship so that we can leave. Scout the island.");
        end();
        return true;
    case 114:
        says("Something keeps us on this island. Thou must find out what.");
        end();
        return true;
    case 54:
        says("We can sail again.");
        says("What happened?");
        avatarSays("A lot.");
        // 59 is not among the replies here, so at least one of the three subjects is heard before
        // the talk can move on.
        reply(58, corvinaconversationscenes::UsurperBroughtUs);
        reply(57, corvinaconversationscenes::DodozeviIsDead);
        reply(56, corvinaconversationscenes::CannotDefeatHim);
        offerChoices();
        return true;
    case 56:
        says("Thou canst not fail.");
        avatarSays("His power frightens me.");
        says("Thou art human, and the man I love.");
        says("We will manage.");
        avatarSays("I hope so.");
        reply(59, corvinaconversationscenes::WhereNow);
        reply(58, corvinaconversationscenes::UsurperBroughtUs);
        reply(57, corvinaconversationscenes::DodozeviIsDead);
        offerChoices();
        return true;
    case 57:
        says("How?");
        avatarSays("The Usurper killed him before my eyes.");
        says("It was a trick.");
        says("It must have been.");
        reply(58, corvinaconversationscenes::UsurperBroughtUs);
        reply(60, "There is more thou needest to know.");
        reply(56, corvinaconversationscenes::CannotDefeatHim);
        offerChoices();
        return true;
    case 58:
        // Depends on the order of the talk: after 62 the question includes her father, before it
        // she asks without him. Since 62 offers 58 again, both versions can be heard in one talk.
        says(getFlag(corvinaconversationscenes::KnowsHerFather) ? "What did the Usurper do, besides killing my father?"
                                     : "What did the Usurper do?");
        avatarSays("I cannot hurt him.");
        avatarSays("Each blow I strike hurts me instead.");
        says("Then we must think.");
        then(61);
        return true;
    case 61:
        says("Is it magic?");
        avatarSays("Or he cannot be destroyed at all.");
        says("Everything can be destroyed.");
        avatarSays("I hope thou art right.");
        says("His tricks mean we are close.");
        reply(59, corvinaconversationscenes::WhereNow);
        reply(57, corvinaconversationscenes::DodozeviIsDead);
        reply(56, corvinaconversationscenes::CannotDefeatHim);
        offerChoices();
        return true;
    case 60:
        says("What more?");
        // Zuriv may already have told in state 111 of the father who died before she was born. If
        // she has not, she says so here, so the player knows her version before the avatar
        // contradicts it.
        if (!getFlag(corvinaconversationscenes::KnowsAboutHerFather)) {
            avatarSays("I learned something about thy father.");
            says("I never knew him. He died before I was born.");
        } else {
            avatarSays("Thou never knew thy father.");
            says("That is so.");
        }
        avatarSays("Dodozevi was thy father.");
        says("What dost thou mean?");
        reply(58, corvinaconversationscenes::UsurperBroughtUs);
        reply(56, corvinaconversationscenes::CannotDefeatHim);
        reply(62, "It is true. He asked me to tell thee.");
        offerChoices();
        return true;
    case 62:
        says("My father... Then I want the Usurper all the more.");
        // Choosing 58 or 56 in state 60 passes this by and leaves the flag unset, so the question
        // in 58 stays the short one.
        setFlag(corvinaconversationscenes::KnowsHerFather);
        reply(59, corvinaconversationscenes::WhereNow);
        reply(58, corvinaconversationscenes::UsurperBroughtUs);
        reply(56, corvinaconversationscenes::CannotDefeatHim);
        offerChoices();
        return true;
    case 59:
        setFlag(corvinaconversationscenes::NeedSeaChart);
        backForTheCharts();
        then(ToRozezidadoRid);
        return true;
    default:
        return false;
    }
}

// Groups the artifact answers (44 to 47), the search for Lord Harrowmere that starts at Verevir
// (135, 136), the talk after the Lexicon (98) and the farewell at Gorvath (137). States 116, 133
// and 148 stand alone: they speak and end, with no replies.
bool CorvinaConversationProcess::vigilAndFarewell(std::int32_t current)
{
    switch (current) {
    case 44:
        says("Certainly.");
        then(corvinaconversationscenes::Menu);
        return true;
    case 45:
        says("Stormwatch lies southeast of Ravuvor.");
        journalOnce(corvinaconversationscenes::StormwatchGuard, "Zuriv says Stormwatch lies southeast of Ravuvor.");
        // False for the bell keeps the question just answered out of the next list. It comes back
        // after a question about the book or the candle, until FoundBellCourage is set.
        artifactQuestions(false, true, true);
        return true;
    case 46:
        says("I know little of the Book of Truth, only where it used to be kept.");
        journalOnce(corvinaconversationscenes::BookGuard, "Zuriv knows only where the Book of Truth used to be kept.");
        artifactQuestions(true, false, true);
        return true;
    case 47:
        says("The abbey of the Candle lies in the northeast of the continent.");
        journalOnce(corvinaconversationscenes::AbbeyGuard, "Zuriv says Mercy Abbey lies in the northeast of the continent.");
        artifactQuestions(true, true, false);
        return true;
    case 136:
        // Nothing in this state or its answers sets FoundOutLordMissing, so the greeting can
        // repeat at Verevir while flag 314 is unset; after that 135 takes its place.
        says("Back in Verevir. Lord Harrowmere wants to see thee.");
        reply(147, "Wait here for me.");
        reply(146, "Thanks for the reminder.");
        reply(145, "Thou art not nagging me, art thou?");
        offerChoices();
        return true;
    case 145:
        says("I am only telling thee every step.");
        avatarSays("Every single step.");
        says("Someone has to.");
        end();
        return true;
    case 146:
        says("Then get moving.");
        says("I will be here.");
        says("See thee when thou comest back.");
        end();
        return true;
    case 147:
        says("Thou just leavest me here?");
        avatarSays("Only for a while.");
        says("Then hurry back.");
        end();
        return true;
    case 135:
        // The opening sets this flag on the way to 136 but not on the way here, so Vorlasse is
        // unlocked even if 136 was never played.
        setFlag(corvinaconversationscenes::VorlasseAvailable);
        says("Where are we off to?");
        helmOrAbyss(true);
        return true;
    case 138:
        // The flag picks between the first visit and the short repeat, and it is set during the
        // first so that a later talk takes the other branch.
        if (getFlag(corvinaconversationscenes::GotLaid)) {
            says("We did that already. Back to work. Where to?");
        } else {
            says("Why go below decks?");
            setFlag(corvinaconversationscenes::GotLaid);
            says("Oh. That was worth the trip.");
            avatarSays(getFlag(corvinaconversationscenes::GuildAccepted) ? "Better than red-hot metal, at least." : "Mind the splinters next time.");
            says("Now, where do we need to go?");
        }
        helmOrAbyss(false);
        return true;
    case 139:
        says("The Abyss is hard to reach, and I do not know the way.");
        avatarSays("Every city of virtue has its opposite dungeon.");
        says("The opposite of spirituality...");
        says("That suggests Vorlasse.");
        journalOnce(corvinaconversationscenes::AbyssWayGuard, "The way to the Abyss may be found through Vorlasse.");
        reply(140, corvinaconversationscenes::TakeTheHelm);
        reply(141, "Let us go.");
        reply(corvinaconversationscenes::Menu, corvinaconversationscenes::SomewhereElse);
        offerChoices();
        return true;
    case 140:
        says("Thou art the Avatar.");
        // Ends without a voyage: neither flag 292 nor the ship's trigger is touched.
        end();
        return true;
    case 141:
        says("Vorlasse it is.");
        // Sails by voyage state 96, value 7, without going through the menu.
        then(ToVorlasse);
        return true;
    // Opened on the Isle of Vigil once the Lexicon has been read. The avatar can dodge through 106
    // and 107, which ends the talk; the next one there starts at 98 again.
    case 98:
        says("What is wrong?");
        reply(106, "Nothing.");
        reply(105, "Thou wilt not want to know.");
        reply(104, corvinaconversationscenes::FoundWhatIMustDo);
        offerChoices();
        return true;
    case 106:
        says("I can see that something is wrong.");
        reply(107, "I do not want to talk about it.");
        reply(104, corvinaconversationscenes::FoundWhatIMustDo);
        offerChoices();
        return true;
    case 107:
        says("Shut out, after all we have been through.");
        end();
        return true;
    case 104:
        says("It must be bad.");
        avatarSays("It is.");
        // This passage refers back to an earlier talk, so it is left out when TalkedAboutLater is
        // unset. The confession and the three replies are the same either way.
        if (getFlag(corvinaconversationscenes::TalkedAboutLater)) {
            avatarSays("Thou asked me once what would become of us.");
            says("I remember.");
            avatarSays("We have no future together.");
            says("Why?");
        }
        avatarSays("To defeat the Usurper I must sacrifice myself.");
        says("What?");
        avatarSays("He and I are one.");
        says("No...");
        // 108, 109 and 110 differ in their lines but all lead to the menu, where Verevir can be
        // chosen without a flag.
        reply(110, "I do not know yet.");
        reply(109, "I need to talk to Lord Harrowmere.");
        reply(108, "I have to sacrifice myself.");
        offerChoices();
        return true;
    case 108:
        says("There must be another way.");
        avatarSays("I must see Lord Harrowmere.");
        says("Then we go to him.");
        avatarSays("Thank thee.");
        says("Let us go.");
        then(corvinaconversationscenes::Menu);
        return true;
    case 109:
        says("Let us go.");
        then(corvinaconversationscenes::Menu);
        return true;
    case 110:
        says("Thou wilt find a way. Where to?");
        avatarSays("Lord Harrowmere.");
        says("Let us go.");
        then(corvinaconversationscenes::Menu);
        return true;
    case 137:
        says("Listen. There is a secret entrance into Gorvath.");
        says("On the north of the island, behind the dragons' den.");
        avatarSays("How dost thou know?");
        says("Dodozevi told me, long ago.");
        avatarSays("Then that is my way in.");
        says("I cannot come with thee.");
        avatarSays("I know.");
        says("Then this is farewell.");
        says("Whatever happens.");
        // Once LordSaidBye is set, the opening at Gorvath comes to this farewell on each talk; the
        // guard keeps the entry single.
        journalOnce(corvinaconversationscenes::GorvathEntranceRevealed, "A secret entrance into Gorvath lies on the north of the island, behind the dragons' den.");
        reply(144, "I love thee.");
        reply(143, "I will be back.");
        reply(142, "Goodbye, Zuriv.");
        offerChoices();
        return true;
    case 142:
        says("Goodbye.");
        end();
        return true;
    case 143:
        says("Do not make this worse.");
        end();
        return true;
    case 144:
        says("I love thee too.");
        end();
        return true;
    case 116:
        says("Guess where I will wait for thee.");
        avatarSays("On the ship.");
        says("See thee there.");
        end();
        return true;
    case 133:
        // Speaks the same lines as the opening on the Isle of Vigil, but ends there instead of
        // going on to the menu.
        afterTheAbyss();
        end();
        return true;
    case 148:
        says("I also brought thy backpack, as a sign of good faith.");
        end();
        return true;
    default:
        return false;
    }
}

// Asks one group after another and stops at the first that knows the state: 113, for example, is
// turned down four times and then played by blackgaolAndRerov(). A number must therefore belong to
// one group, because a second case for it further along would not run. State 48 relies on the
// final false to end the talk without a line.
bool CorvinaConversationProcess::sceneStep(std::int32_t current)
{
    return firstMeeting(current) || drawnToGorvath(current) || vigilAndFarewell(current) || reunion(current) ||
           blackgaolAndRerov(current) || rozezidadoRid(current) || chartAndDarevuz(current) ||
           talkAboutTheFuture(current);
}
