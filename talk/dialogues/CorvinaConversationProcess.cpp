/*
 * Runs one character's talk as a state machine. State 1 looks at the area she stands in and at the
 * story flags, then either plays a short exchange or names the next state with then(). Choices are
 * gathered with reply(), each carrying the state it leads to, and put up by offerChoices(). step()
 * handles the opening, the menu and the voyage states itself and passes other numbers to
 * sceneStep(). Progress between talks lives in the global flags, so the order of the flag tests
 * decides which part of the story a visit shows.
 */
#include "talk/dialogues/CorvinaConversationProcess.h"

#include "talk/GlobalFlags.h"

namespace corvinatalk {

// Story flags and journal guards by number. Some are declared again in the scene files
// (DrawnToGorvath is 12 in both places), so a changed number has to be changed there too.
constexpr int DrawnToGorvath = 12;
constexpr int LexiconQuestReceived = 13;
constexpr int CorvinaRescued = 15;
constexpr int ThornwickQuestReceived = 16;
constexpr int HonestyCleansed = 49;
constexpr int ProofQuestReceived = 89;
constexpr int SignalFireAtDocks = 102;
constexpr int DragonheadQuestReceived = 106;
constexpr int HonorCleansed = 117;
constexpr int ValorCleansed = 123;
constexpr int FirstConvoDarevuz = 146;
constexpr int FirstDodozeviConvo = 197;
constexpr int LexiconRead = 221;
constexpr int SpiritualityCleansed = 222;
constexpr int DrakhollowDragonComplete = 227;
constexpr int SacrificeCleansed = 236;
constexpr int LordSaidBye = 255;
constexpr int BeenToAbyss = 269;
constexpr int SentToMercyAbbey = 275;
constexpr int LookingForBookTruth = 278;
constexpr int PostGorvath = 280;
constexpr int NameCleared = 289;
constexpr int GorvathAvailable = 306;
constexpr int RavuvorAvailable = 308;
constexpr int VorlasseAvailable = 309;
constexpr int IsleVigilAvailable = 310;
constexpr int HasSeaChart = 312;
constexpr int FoundOutLordMissing = 314;
constexpr int ThornwickAvailable = 315;
constexpr int FirstBuccdenConvo = 317;
constexpr int FirstUsurperEncounter = 319;
constexpr int FirstGorvathConvo = 320;
constexpr int FoundBellCourage = 322;
constexpr int FoundBookTruth = 323;
constexpr int FoundCandleLove = 324;
constexpr int LookingForBellCourage = 327;
constexpr int GuildAccepted = 338;
constexpr int GuildRefused = 339;
constexpr int NoTrustCorvina = 344;
constexpr int ForgivenessTalked = 522;
constexpr int VorlasseGuard = 632;
constexpr int AbyssGuard = 633;
constexpr int LexiconGuard = 634;
constexpr int IsleGuard = 635;
constexpr int CallForHelpSpoken = 764;

constexpr int DragonHead = 5514;
constexpr int FirstRune = 2940;
constexpr int LastRune = 2947;

constexpr int RozezidadoRid = 23;
constexpr int House = 24;
constexpr int Verevir = 27;
constexpr int Darevuz = 28;
constexpr int Gorvath = 29;
constexpr int Vezereve = 30;
constexpr int Ravuvor = 31;
constexpr int Vorlasse = 32;
constexpr int IsleOfVigil = 33;
constexpr int Cell = 37;
constexpr int Rerov = 38;
constexpr int ProvingPlace = 52;

// A state, not a flag: HonestyCleansed is 49 as well, and the two do not meet because flags go to
// getFlag() and states to then() and reply().
constexpr std::int32_t NeverMind = 49;

// destinationMenu() reads the flag, area, state and name of a row; step() finds the row by its
// state and hands the value to voyage(). For Ravuvor that is state 95 and value 6.
struct Destination {
    int value;
    std::int32_t state;
    int availableFlag;   // 0: always offered
    int area;            // not offered while Zuriv stands in it
    const char* name;
};

// In the menu's shown order after "never mind"; the value is the voyage value of flag 292.
constexpr Destination Destinations[] = {
    {8, 112, IsleVigilAvailable, IsleOfVigil, "Isle of Vigil"},
    {7, 96, VorlasseAvailable, Vorlasse, "Vorlasse"},
    {6, 95, RavuvorAvailable, Ravuvor, "Ravuvor"},
    {5, 94, 321, Darevuz, "Darevuz"},
    {4, 93, GorvathAvailable, Gorvath, "Gorvath"},
    {3, 92, 305, Rerov, "Rerov"},
    {2, 91, 304, Vezereve, "Vezereve"},
    {1, 90, 303, RozezidadoRid, "Rozezidad'o Rid"},
    {0, 89, 0, Verevir, "Verevir"},
};

constexpr const char* LexiconReminderText =
    "The Lexicon waits on the altar of the south island. Go and read it.";

} // namespace corvinatalk

CorvinaConversationProcess::CorvinaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("CorvinaConversationProcess");
    init({Npc});
}

bool CorvinaConversationProcess::inArea(int area) const
{
    return isNpcInArea(getParticipant(0), area);
}

void CorvinaConversationProcess::says(const char* text, std::int32_t gesture)
{
    sayLine(getParticipant(0), text, gesture);
}

void CorvinaConversationProcess::avatarSays(const char* text, std::int32_t gesture)
{
    sayLine(avatarRecord(), text, gesture);
}

void CorvinaConversationProcess::reply(std::int32_t next, const char* text)
{
    addChoice(next, avatarRecord(), text);
}

// Scenes call this each time they play and leave it to the guard to keep the entry single. Some
// callers pass a story flag as the guard, which branch tests elsewhere read.
void CorvinaConversationProcess::journalOnce(int guard, const char* text)
{
    addJournalEntryOnce(guard, makeUiLine(text), false);
}

void CorvinaConversationProcess::lexiconReminder()
{
    says(corvinatalk::LexiconReminderText);
    journalOnce(corvinatalk::LexiconGuard, "Zuriv sent me to read the Lexicon on the altar of the south island.");
}

// The tests run from late story stages to early ones and the first match wins, so a flag left set
// from an earlier stage does not bring back an old scene.
void CorvinaConversationProcess::atVerevir()
{
    if (getFlag(corvinatalk::LordSaidBye)) {
        says("Only Gorvath and the Usurper remain.");
        avatarSays("Then I go alone. This was ordained long before either of us was born.");
        says("Alone? After all we have sailed through together?");
        avatarSays("It must be so.");
        says("Then let me at least take thee to Gorvath.");
        says("My ship knows those waters, and I would see thee off myself.");
        avatarSays("I cannot refuse thee that.");
        says("Good. I will not let thee swim.");
        avatarSays("Thank thee, Zuriv.");
        says("Say where, and the Silver Hart sails.");
        // The guard is the same flag that the Gorvath row of Destinations tests, so the journal
        // entry and the menu choice stay tied together.
        journalOnce(corvinatalk::GorvathAvailable, "Zuriv will sail me to Gorvath, where the Usurper waits.");
        then(MenuState);
    } else if (getFlag(corvinatalk::SpiritualityCleansed) && !getFlag(corvinatalk::LexiconRead)) {
        lexiconReminder();
        then(MenuState);
    } else if (getFlag(corvinatalk::HonorCleansed) && getFlag(corvinatalk::ValorCleansed)) {
        if (!getFlag(corvinatalk::FoundOutLordMissing)) {
            setFlag(corvinatalk::VorlasseAvailable);
            then(136);
        } else {
            then(135);
        }
    } else if (hasItem(avatarRecord(), corvinatalk::DragonHead, 0) && getFlag(corvinatalk::DragonheadQuestReceived)) {
        then(97);
    } else if (getFlag(corvinatalk::DrawnToGorvath)) {
        then(MenuState);
    } else if (!getFlag(corvinatalk::ThornwickAvailable) || !getFlag(corvinatalk::HonestyCleansed)) {
        // This branch lasts until both ThornwickAvailable and HonestyCleansed are set. Inside it
        // the proof quest decides: not yet accepted leads to 20, accepted leads to 4 with a rune
        // and to 5 without.
        says("Welcome aboard the Silver Hart.");
        avatarSays("A fine ship.");
        says("The finest on these seas, and she answers to me alone.");
        avatarSays("I will remember that.");
        if (!getFlag(corvinatalk::ProofQuestReceived)) {
            then(20);
            return;
        }
        for (int rune = corvinatalk::FirstRune; rune <= corvinatalk::LastRune; ++rune) {
            if (hasItem(avatarRecord(), rune, 0)) {
                then(4);
                return;
            }
        }
        then(5);
    } else if (!getFlag(corvinatalk::NameCleared)) {
        setFlag(corvinatalk::ThornwickQuestReceived);
        then(51);
    } else {
        then(getFlag(corvinatalk::SacrificeCleansed) ? 50 : 52);
    }
}

// PostGorvath splits the visits in two. Before it, honesty cleansed means the plain menu, and
// otherwise the flags around Dodozevi choose the scene. After it, 31 is chosen until GuildAccepted
// or GuildRefused is set.
void CorvinaConversationProcess::atRozezidadoRid()
{
    if (!getFlag(corvinatalk::PostGorvath) && !getFlag(corvinatalk::HonestyCleansed)) {
        if (!getFlag(corvinatalk::FirstDodozeviConvo)) {
            then(29);
        } else if (!getFlag(corvinatalk::LexiconQuestReceived)) {
            says("See Dodozevi first, then meet me here again.");
            setFlag(corvinatalk::FirstBuccdenConvo);
            end();
        } else {
            then(28);
        }
    } else if (!getFlag(corvinatalk::PostGorvath)) {
        then(MenuState);
    } else if (getFlag(corvinatalk::GuildAccepted) || getFlag(corvinatalk::GuildRefused)) {
        then(getFlag(corvinatalk::RavuvorAvailable) ? MenuState : 30);
    } else {
        then(31);
    }
}

// Walks the island's quest in order, and the first step not yet done picks the scene. State 27
// serves twice: for the first visit, and again when the dragon is done but SignalFireAtDocks is
// unset.
void CorvinaConversationProcess::atDarevuz()
{
    if (!getFlag(corvinatalk::FirstConvoDarevuz)) {
        then(27);
    } else if (!getFlag(corvinatalk::DragonheadQuestReceived)) {
        says("Hast thou talked to the guards? Thy work here is not done.");
        end();
    } else if (!getFlag(corvinatalk::DrakhollowDragonComplete)) {
        then(26);
    } else if (!getFlag(corvinatalk::SignalFireAtDocks)) {
        then(27);
    } else if (!getFlag(corvinatalk::ValorCleansed)) {
        then(25);
    } else {
        then(getFlag(corvinatalk::HonorCleansed) ? 23 : 24);
    }
}

// One of the three quest flags is enough for the artifact questions, but once the Isle of Vigil is
// available the hint about it replaces them. Without those flags the avatar is reminded of the
// shrine.
void CorvinaConversationProcess::atVorlasse()
{
    if (getFlag(corvinatalk::SentToMercyAbbey) || getFlag(corvinatalk::LookingForBookTruth) || getFlag(corvinatalk::LookingForBellCourage)) {
        if (getFlag(corvinatalk::IsleVigilAvailable)) {
            says("The way to the Abyss leads through the Isle of Vigil.");
            journalOnce(corvinatalk::VorlasseGuard, "Zuriv says the way to the Abyss leads through the Isle of Vigil.");
            then(MenuState);
            return;
        }
        says("How can I help thee?");
        artifactQuestions(true, true, true);
        return;
    }
    says("Hast thou forgotten the quest of spirituality?");
    avatarSays("I have not forgotten it.");
    says("Then why dost thou linger by the rail, looking at me?");
    avatarSays("The view is pleasant.");
    says("Flatterer. The shrine will not cleanse itself.");
    avatarSays("I know.");
    says("Then let us be on our way.");
    avatarSays("Aye, captain.");
    journalOnce(corvinatalk::AbyssGuard, "Zuriv reminded me that the quest of spirituality is still open.");
    then(MenuState);
}

void CorvinaConversationProcess::atIsleOfVigil()
{
    if (!getFlag(corvinatalk::BeenToAbyss)) {
        says("The Isle of Vigil. We are here.");
        avatarSays("Is that a ship at anchor?");
        says("Lord Harrowmere's own. He came this way before us.");
        avatarSays("Then I will follow him.");
        journalOnce(corvinatalk::IsleGuard, "We reached the Isle of Vigil and found Lord Harrowmere's ship at anchor.");
        reply(Ends, "Farewell.");
        reply(MenuState, "Let us go somewhere else.");
        offerChoices();
    } else if (!getFlag(corvinatalk::SpiritualityCleansed)) {
        afterTheAbyss();
        then(MenuState);
    } else if (!getFlag(corvinatalk::LexiconRead)) {
        lexiconReminder();
        end();
    } else {
        then(98);
    }
}

void CorvinaConversationProcess::afterTheAbyss()
{
    says("How did it go?");
    says("Lord Harrowmere will know where to send thee next.");
    says("Let us sail back to Verevir.");
}

// A caller passes false for the artifact it has just spoken about, and found artifacts drop out by
// their flags. The voyage and the refusal are added without a test, so the list is never empty.
void CorvinaConversationProcess::artifactQuestions(bool bell, bool book, bool candle)
{
    if (candle && !getFlag(corvinatalk::FoundCandleLove))
        reply(47, "Where is Mercy Abbey?");
    if (book && !getFlag(corvinatalk::FoundBookTruth))
        reply(46, "What about the Book of Truth?");
    if (bell && !getFlag(corvinatalk::FoundBellCourage))
        reply(45, "Where is Stormwatch?");
    reply(44, "Could you sail me somewhere?");
    reply(Ends, "Never mind.");
    offerChoices();
}

// The area is read from Zuriv, not from the avatar. The first matching area wins, and a place that
// is not listed gets the plain menu.
void CorvinaConversationProcess::opening()
{
    if (inArea(corvinatalk::Verevir)) {
        atVerevir();
    } else if (inArea(corvinatalk::RozezidadoRid)) {
        atRozezidadoRid();
    } else if (inArea(corvinatalk::Vezereve)) {
        // ForgivenessTalked means the reunion has been answered one way or the other: 78 asks
        // again after a refusal, 134 follows forgiveness. Until then 79 starts the reunion from
        // the beginning.
        if (getFlag(corvinatalk::ForgivenessTalked))
            then(getFlag(corvinatalk::NoTrustCorvina) ? 78 : 134);
        else
            then(79);
    } else if (inArea(corvinatalk::Cell)) {
        // CorvinaRescued doubles as the journal guard below, so the first talk in the cell plays
        // the greeting and a later one goes on to 113.
        if (getFlag(corvinatalk::CorvinaRescued)) {
            then(113);
            return;
        }
        says("Thou hast come for me!");
        avatarSays("Did thou doubt it?");
        says("Not for a moment. Now get me out of this cell.");
        avatarSays("Stand back from the door.");
        journalOnce(corvinatalk::CorvinaRescued, "I found Zuriv in her cell in Blackgaol.");
        end();
    } else if (inArea(corvinatalk::Rerov)) {
        if (getFlag(corvinatalk::PostGorvath))
            then(MenuState);
        else if (!getFlag(corvinatalk::SacrificeCleansed))
            then(124);
        else
            then(getFlag(corvinatalk::NameCleared) ? 53 : 52);
    } else if (inArea(corvinatalk::Gorvath)) {
        if (getFlag(corvinatalk::LordSaidBye)) {
            then(137);
        } else if (!getFlag(corvinatalk::FirstUsurperEncounter)) {
            if (getFlag(corvinatalk::FirstGorvathConvo)) {
                then(114);
            } else {
                // Set before the scene so that the next talk here, while FirstUsurperEncounter is
                // still unset, gets the reminder in 114 instead.
                setFlag(corvinatalk::FirstGorvathConvo);
                then(115);
            }
        } else if (getFlag(corvinatalk::GuildAccepted) || getFlag(corvinatalk::GuildRefused)) {
            then(MenuState);
        } else {
            // From here on Rerov opens on the plain menu, and Rozezidad'o Rid leaves its early
            // scenes behind.
            setFlag(corvinatalk::PostGorvath);
            then(54);
        }
    } else if (inArea(corvinatalk::House)) {
        then(getFlag(corvinatalk::HasSeaChart) ? 32 : 33);
    } else if (inArea(corvinatalk::Darevuz)) {
        atDarevuz();
    } else if (inArea(corvinatalk::Ravuvor)) {
        if (!getFlag(corvinatalk::HonorCleansed)) {
            avatarSays("I will see to Ravuvor.");
            says("And I will be waiting on the ship.");
            avatarSays("Waiting for me?");
            says("For thee, or for a better offer.");
            reply(Ends, "Farewell.");
            reply(MenuState, "Let us go somewhere else.");
            offerChoices();
        } else if (!getFlag(corvinatalk::ValorCleansed)) {
            says("The shrine is cleansed. Our work here is done.");
            then(MenuState);
        } else {
            then(23);
        }
    } else if (inArea(corvinatalk::Vorlasse)) {
        atVorlasse();
    } else if (inArea(corvinatalk::IsleOfVigil)) {
        atIsleOfVigil();
    } else if (inArea(corvinatalk::ProvingPlace)) {
        says("Art thou ready to prove thyself?");
        end();
    } else {
        then(MenuState);
    }
}

// Verevir has flag 0 and needs no unlocking, but the area test still applies to it. With Zuriv at
// Verevir and flag 303 alone set, the menu holds "Never mind." and Rozezidad'o Rid.
void CorvinaConversationProcess::destinationMenu()
{
    says("Where wouldst thou like to go?");
    reply(corvinatalk::NeverMind, "Never mind.");
    for (const corvinatalk::Destination& d : corvinatalk::Destinations) {
        if ((d.availableFlag == 0 || getFlag(d.availableFlag)) && !inArea(d.area))
            reply(d.state, d.name);
    }
    offerChoices();
}

void CorvinaConversationProcess::voyage(int value)
{
    if (!isAvatarOnSupport()) {
        end();
        return;
    }
    // The flag has to be written before the trigger runs, since it says where to go. Value 0 is
    // Verevir, so a zero here is a real destination and not an unset one.
    GlobalFlags::set(DestinationFlag, value);
    handBackInterfaceBar();
    triggerItem(getParticipant(0), 1);
    end();
}

// True means the state was handled. The fixed states come first, then the voyage states from the
// table, then the scenes, so a scene function is not asked about a number already taken here.
bool CorvinaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        opening();
        return true;
    case 2:
        // CallForHelpSpoken keeps the cry to a single time; when one of the conditions fails, the
        // state ends in silence.
        if (isSpeakerInArea(corvinatalk::Darevuz) && getFlag(corvinatalk::FirstConvoDarevuz) && getFlag(corvinatalk::DragonheadQuestReceived) &&
            !getFlag(corvinatalk::CallForHelpSpoken)) {
            setFlag(corvinatalk::CallForHelpSpoken);
            says("Help me finish off these brigands!");
        }
        end();
        return true;
    case MenuState:
        destinationMenu();
        return true;
    // Fires the same trigger as voyage() but leaves flag 292 as it is and skips the support test.
    case 102:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        break;
    }
    for (const corvinatalk::Destination& d : corvinatalk::Destinations) {
        if (d.state == current) {
            voyage(d.value);
            return true;
        }
    }
    return sceneStep(current);
}
