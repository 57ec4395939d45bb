// Zuriv's scenes of Rozezidad'o Rid and the whirlpools, the sea chart and the sailing book,
// Darevuz, Ravuvor and the talk about the future.
#include "talk/dialogues/CorvinaConversationProcess.h"

#include "world/ItemHandle.h"

namespace corvinaconversationislands {

// The numbers down to TalkedAboutLater are flags, read with getFlag and set through setFlag or
// passed to journalOnce. The three after them are item types.
constexpr int HumilityCleansed = 164;
constexpr int ReceivedPassword = 200;
constexpr int KnowsHumilityMantra = 373;
constexpr int SeekingPassword = 387;
constexpr int SignalFireLitByStranger = 145;
constexpr int FirstConvoDarevuz = 146;
constexpr int GuildAccepted = 338;
constexpr int RavuvorAvailable = 308;
constexpr int DarevuzAvailable = 321;
constexpr int TalkedAboutLater = 351;
constexpr int HumilityGlyph = 4885;
constexpr int HumilitySigil = 5496;
constexpr int SailingBook = 5596;
// Property and value written to the sailing book when it is handed over in state 30.
constexpr int BookTextProperty = 77;
constexpr int SailingBookText = 169;

// Scenes that let the talk go on move to this state; the others call end.
constexpr std::int32_t Menu = CorvinaConversationProcess::MenuState;

constexpr const char* ConnectedToShrine = "The whirlpools are connected to the Shrine of Humility.";
// The same words lead to different states. In 41 and 37 they go to 38, where she holds the avatar
// back for more advice; in 40, with the password given, they go to 39 and the talk closes.
constexpr const char* OnMyWay = "I will be on my way.";
constexpr const char* LookAroundFirst = "Do not rush me. I want to look around first.";
constexpr const char* WhereIsHe = "Where will I find him?";
constexpr const char* NewDizirura = "Dodozevi suggested New Dizirura.";
constexpr const char* SomewhereElse = "I would like to go somewhere else.";
constexpr const char* LetsSeeTheLord = "Let us go and see Lord Harrowmere.";

// What is still missing for the Shrine of Humility: mantra, glyph, sigil (bits 1, 2, 4).
constexpr const char* MissingForHumility[8] = {
    nullptr,
    "Thou still needest the mantra of humility.",
    "Thou still needest the glyph of humility.",
    "Thou still needest the mantra and the glyph of humility.",
    "Thou still needest the sigil of humility.",
    "Thou still needest the mantra and the sigil of humility.",
    "Thou still needest the glyph and the sigil of humility.",
    "Thou still needest the mantra, the glyph and the sigil of humility.",
};

} // namespace corvinaconversationislands

// Covers two scenes. States 29 and 34 to 36 send the avatar to Dodozevi, and 28 opens the talk
// about the whirlpools, which runs through 37 to 42 or 117 and 118. A state it does not know
// returns false with nothing said. The three methods in these scenes use separate case numbers,
// and a new state must keep to that.
bool CorvinaConversationProcess::rozezidadoRid(std::int32_t current)
{
    switch (current) {
    case 29:
        says("Go and meet Dodozevi.");
        says("He is all right.");
        journalOnce(640, "Zuriv told me to meet Dodozevi at Rozezidad'o Rid.");
        reply(34, "Is he not a pirate?");
        reply(36, corvinaconversationislands::LookAroundFirst);
        reply(35, corvinaconversationislands::WhereIsHe);
        offerChoices();
        return true;
    case 34:
        says("He is a businessman, and an ethical one.");
        says("The land cannot afford stubbornness.");
        reply(36, corvinaconversationislands::LookAroundFirst);
        reply(35, corvinaconversationislands::WhereIsHe);
        offerChoices();
        return true;
    case 35:
        says("His house is on the southern part of the island.");
        // States 35 and 36 use the same number and text, so both answers lead to one and the same
        // journal entry.
        journalOnce(641, "Dodozevi's house is on the hill in the south of the island, above the tavern.");
        end();
        return true;
    case 36:
        says("Look around, then find his house on the hill above the tavern.");
        journalOnce(641, "Dodozevi's house is on the hill in the south of the island, above the tavern.");
        end();
        return true;
    case 28:
        // The tests run from the latest progress back. A cleansed shrine settles the matter even
        // if the password was never given; without the password the talk goes to 41; with it, the
        // avatar is asked what he will do about the column.
        if (getFlag(corvinaconversationislands::HumilityCleansed)) {
            says("Well done with the whirlpools. Dodozevi has the book he promised thee.");
            end();
        } else if (!getFlag(corvinaconversationislands::ReceivedPassword)) {
            then(41);
        } else {
            says("The whirlpools are still active. The column must cause them.");
            reply(118, "I have no idea.");
            reply(117, "I need to cleanse the Shrine of Humility.");
            offerChoices();
        }
        return true;
    case 41:
        says("I am glad thou agreed to help with the whirlpools.");
        says("No distractions in the town, now.");
        // The first reply depends on whether the avatar is already looking for the password. If
        // not, he can only be pointed to New Dizirura in 42; if so, he can ask for it and reach
        // 40.
        if (!getFlag(corvinaconversationislands::SeekingPassword))
            reply(42, corvinaconversationislands::NewDizirura);
        else
            reply(40, "What is the tunnel password?");
        reply(37, corvinaconversationislands::ConnectedToShrine);
        reply(38, corvinaconversationislands::OnMyWay);
        offerChoices();
        return true;
    case 37:
        says("Then thou art the right man: the champion of virtue.");
        // Both replies here arrive at 42, the second by way of 38. While SeekingPassword is clear,
        // every path from 41 therefore passes through 42 and its journal entry about the missing
        // docks.
        reply(42, corvinaconversationislands::NewDizirura);
        reply(38, corvinaconversationislands::OnMyWay);
        offerChoices();
        return true;
    case 38:
        says("Wait a minute.");
        then(42);
        return true;
    case 42:
        says("New Dizirura has no docks. Ask around in the town for another way.");
        journalOnce(642, "New Dizirura has no docks; I must ask in Rozezidad'o Rid for another way.");
        // This leads back to 37, which returns to 42, so the two can be repeated until the
        // farewell in 39 is chosen.
        reply(37, corvinaconversationislands::ConnectedToShrine);
        reply(39, "Thanks. Farewell.");
        offerChoices();
        return true;
    case 39:
        says("Meet me at Dodozevi's after New Dizirura.");
        journalOnce(643, "Zuriv will meet me at Dodozevi's house after New Dizirura.");
        end();
        return true;
    case 40:
        says("The password of the tunnel is: tarnwisp.");
        // The number is the same flag that state 28 tests, and no separate setFlag is made for it.
        // After this entry, 28 no longer goes to 41 but speaks of the whirlpools still being
        // active.
        journalOnce(corvinaconversationislands::ReceivedPassword, "The password of the tunnel to New Dizirura is: tarnwisp.");
        reply(37, corvinaconversationislands::ConnectedToShrine);
        reply(39, corvinaconversationislands::OnMyWay);
        offerChoices();
        return true;
    case 117: {
        // Each part adds its bit when the thing is missing, and the sum is the index into
        // MissingForHumility. With the mantra known, the glyph carried and no sigil, it is 0 | 0 |
        // 4 = 4, the sigil line; without mantra and sigil it is 1 | 4 = 5. The mantra is a flag,
        // while the other two must be carried by the avatar. The parentheses are needed because ?:
        // binds more loosely than |.
        const int missing = (getFlag(corvinaconversationislands::KnowsHumilityMantra) ? 0 : 1) |
                            (hasItem(avatarRecord(), corvinaconversationislands::HumilityGlyph, 0) ? 0 : 2) |
                            (hasItem(avatarRecord(), corvinaconversationislands::HumilitySigil, 0) ? 0 : 4);
        // Slot 0 of the table is null, so nothing may be spoken from it when all three are there.
        // The lines after this are said in either case.
        if (missing != 0)
            says(corvinaconversationislands::MissingForHumility[missing]);
        says("A lot of work to do.");
        avatarSays("I had better get started.");
        end();
        return true;
    }
    case 118:
        says("Thou hadst better find out soon.");
        end();
        return true;
    default:
        return false;
    }
}

// Holds separate scenes that are entered by number: the chart in 31, 33 and 30, then the visits to
// Darevuz in 27 to 24. Only 26 leads to other numbered cases of this method, 21 and 22. The rest
// end the talk, return to the menu or, from 24, may go on to Ravuvor.
bool CorvinaConversationProcess::chartAndDarevuz(std::int32_t current)
{
    switch (current) {
    case 31:
        says("A smooth trip.");
        says("Thou canst handle the ship now, but thou needest a chart.");
        says("Get one from the cartographer.");
        says("Then meet me at my house. I have a surprise for thee.");
        journalOnce(760, "I need a sea chart from the cartographer, then Zuriv waits at her house.");
        end();
        return true;
    case 33:
        says("Did I not tell thee to get a chart?");
        // The reminder has its own number, apart from the 760 of the first request, so it is a
        // separate journal entry.
        journalOnce(649, "Zuriv still wants me to get a sea chart.");
        end();
        return true;
    case 30: {
        // This exchange is only an addition. The chart, the book and both destinations follow
        // whether or not the flag is set.
        if (getFlag(corvinaconversationislands::GuildAccepted)) {
            says("How dost thou feel?");
            avatarSays("My arms still burn, but I will live.");
            says("Then come aboard.");
        }
        says("With the chart thou art ready to sail.");
        says("Here is a book on sailing. I will take the helm whenever thou wantest.");
        says("Try Ravuvor, or Darevuz.");
        setFlag(corvinaconversationislands::RavuvorAvailable);
        // The text is set on the very book that was created, so the result of giveItem is needed.
        // If it is null, only the property is skipped and the scene carries on.
        if (Item* book = giveItem(avatarRecord(), corvinaconversationislands::SailingBook, 0, 1))
            ItemHandle(book).setProperty(corvinaconversationislands::BookTextProperty, corvinaconversationislands::SailingBookText);
        // One entry covers both destinations. It is filed under the Darevuz flag, which is why
        // only the Ravuvor flag is set by hand above.
        journalOnce(corvinaconversationislands::DarevuzAvailable, "Zuriv gave me a book on sailing; Ravuvor and Darevuz are open to us.");
        then(corvinaconversationislands::Menu);
        return true;
    }
    case 27:
        says("The ship is not safe here.");
        says("I will build a signal fire. Light it when thou wantest to be picked up.");
        journalOnce(corvinaconversationislands::FirstConvoDarevuz, "Zuriv will wait offshore at Darevuz; I light the signal fire to call her.");
        end();
        return true;
    case 26:
        says("How goes it?");
        avatarSays("I was asked to kill a dragon and bring back its head.");
        says("A small task, then.");
        avatarSays("Small enough.");
        says("Art thou ready to go?");
        avatarSays("Almost.");
        reply(21, "Yes. I need to go to Drakhollow.");
        reply(22, "No, I have more to do here.");
        offerChoices();
        return true;
    case 21:
        says("For Drakhollow we must head for the Verevir docks.");
        // Saying yes returns to the menu with the talk still open, while the refusal in 22 ends
        // it.
        then(corvinaconversationislands::Menu);
        return true;
    case 22:
        says("I will wait offshore for the fire.");
        end();
        return true;
    case 25:
        // The flag alone decides here; the state of the shrine is not looked up. While it is
        // clear, she refuses to leave and the talk returns to the menu. Once it is set, she tells
        // of the knight and the talk ends.
        if (!getFlag(corvinaconversationislands::SignalFireLitByStranger)) {
            says("Wait. The Shrine of Valor must be cleansed first.");
            journalOnce(639, "Zuriv will not leave Darevuz before the Shrine of Valor is cleansed.");
            then(corvinaconversationislands::Menu);
        } else {
            says("A man lit my signal fire and tried to steal my ship.");
            says("A Knight of Valor, and in terror.");
            says("I had to kill him.");
            journalOnce(638, "A Knight of Valor lit Zuriv's signal fire and tried to steal her ship.");
            end();
        }
        return true;
    case 24:
        says("Darevuz is recovering.");
        avatarSays("Thanks to the shrine.");
        says("Ravuvor is falling apart, though.");
        journalOnce(631, "Zuriv says Ravuvor is falling apart.");
        reply(corvinaconversationislands::Menu, corvinaconversationislands::SomewhereElse);
        reply(ToRavuvor, "I will see what I can do about Ravuvor.");
        offerChoices();
        return true;
    default:
        return false;
    }
}

// Begins at 23 and offers the personal question in 83, with three answers in 85 to 87. Whichever
// way it goes, the talk returns to the menu, so this method itself ends nothing. TalkedAboutLater
// remembers that one of the three answers was given.
bool CorvinaConversationProcess::talkAboutTheFuture(std::int32_t current)
{
    switch (current) {
    case 23:
        says("How did it go?");
        avatarSays("Well. One shrine is left: spirituality.");
        avatarSays("How do I reach it?");
        says("Lord Harrowmere wants to see thee.");
        says("And I must ask thee something.");
        says("About the two of us.");
        journalOnce(637, "Lord Harrowmere wants to see me about the Shrine of Spirituality.");
        // Two of the three replies lead to 84, one eager and one putting her off, so the line
        // spoken there has to suit both.
        reply(84, corvinaconversationislands::LetsSeeTheLord);
        reply(83, "What dost thou need to ask?");
        reply(84, "Not now. Can we talk later?");
        offerChoices();
        return true;
    case 83:
        says("What happens between us once the Usurper is gone?");
        avatarSays("What dost thou mean?");
        says("Thou knowest what I mean.");
        says("Us.");
        reply(87, "I do not know what will happen.");
        reply(86, "Of course we will be together.");
        reply(85, "No time now. Later.");
        offerChoices();
        return true;
    case 84:
        // Putting her off in 23 while the flag is clear brings the promise to talk later. If an
        // answer from 85 to 87 was given in an earlier talk, she just agrees to go.
        says(getFlag(corvinaconversationislands::TalkedAboutLater) ? "Let us go." : "All right, but later we talk.");
        then(corvinaconversationislands::Menu);
        return true;
    case 85:
        says("There are more important things. To Verevir.");
        // States 85, 86 and 87 each set this themselves, because 84 also returns to the menu and
        // must leave it unset. A further answer to the question in 83 would need the same line.
        setFlag(corvinaconversationislands::TalkedAboutLater);
        then(corvinaconversationislands::Menu);
        return true;
    case 86:
        says("Thou meanest it?");
        says("Then to Lord Harrowmere.");
        setFlag(corvinaconversationislands::TalkedAboutLater);
        then(corvinaconversationislands::Menu);
        return true;
    case 87:
        says("Thank thee for thy honesty.");
        says("Neither do I.");
        says("We will see.");
        setFlag(corvinaconversationislands::TalkedAboutLater);
        then(corvinaconversationislands::Menu);
        return true;
    default:
        return false;
    }
}
