/*
 * Carries one character through several stages of a quest, with all progress kept in flags and two
 * openings, entries 1 and 2, that read them. Entry 19 starts an introduction that changes nothing
 * but the journal and its guard flags. Entry 354, opened from entry 2 after the trial, is the
 * accusation, which turns on the egg. Entry 16 is then the hub: each topic marks its flag and
 * returns there until all three are marked and the avatar is sent on. Entry 101 stands apart, as
 * no other entry leads to it.
 */
#include "talk/regions/KorvessalConversationProcess.h"

namespace korvessaltalk {

constexpr int CompassionCleansed = 2;
constexpr int TrialComplete = 195;
constexpr int NameCleared = 289;
constexpr int GaveEgg = 301;
constexpr int QuillQuest = 334;
// These three flags do double duty: topics() hides a question once its flag is set, and entry 16
// waits for all of them.
constexpr int LensesTopic = 355;
constexpr int SigilTopic = 356;
constexpr int MantraTopic = 357;
constexpr int SentToBlackgaol = 358;
constexpr int ApologyGuard = 722;
constexpr int ShrineGuard = 723;
constexpr int LensGuard = 725;
constexpr int LexiconGuard = 726;
constexpr int BanishedGuard = 727;
constexpr int PrisonArea = 55;

// An entry number, not a flag. Entries and flags are numbered separately, so 354 in step() is an
// entry although flags 355 to 358 sit beside it.
constexpr std::int32_t Farewell = 20;
constexpr const char* Goodbye = "Goodbye.";
constexpr const char* WhoStole = "Who stole the lens?";
constexpr const char* WhyBanished = "Why wert thou banished?";
constexpr const char* WhatDome = "What dome?";
constexpr const char* WhatWrong = "What is wrong?";
constexpr const char* WillTry = "I will try to find it.";
constexpr const char* Lexicon = "The Lexicon?";

} // namespace korvessaltalk

KorvessalConversationProcess::KorvessalConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("KorvessalConversationProcess");
    init({Npc});
}

// Offers the choices itself, so a caller must add nothing afterwards. With the lens and mantra
// told, for example, only the farewell and the sigil question remain.
void KorvessalConversationProcess::topics()
{
    reply(10, "I must be going.");
    if (!getFlag(korvessaltalk::LensesTopic))
        reply(13, "What of the lenses for the Lexicon?");
    if (!getFlag(korvessaltalk::SigilTopic))
        reply(15, "What is the sigil of justice?");
    if (!getFlag(korvessaltalk::MantraTopic))
        reply(14, "What is the mantra of justice?");
    offerChoices();
}

// Speech only: entries 24 and 25 share it and each adds its own replies, since they are reached at
// different points of the talk.
void KorvessalConversationProcess::bannishment()
{
    says("My people lost their traditions when the columns came.");
    says("In their pride they built a dome over Aquelle.");
    says("They exiled me, and my servant Desbet with me.");
}

bool KorvessalConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The order of these tests matters, because earlier flags stay set as the story moves on.
        // NameCleared must come before SentToBlackgaol, or a cleared avatar would still be told to
        // hurry away.
        if (!getFlag(korvessaltalk::CompassionCleansed)) {
            then(19);
        } else if (getFlag(korvessaltalk::NameCleared)) {
            then(12);
        } else if (getFlag(korvessaltalk::SentToBlackgaol)) {
            says("Thou shouldst go quickly.");
            end();
        } else if (!getFlag(korvessaltalk::GaveEgg)) {
            // Ends without a word: the egg has not been handed over, and the accusation that asks
            // for it is opened by entry 2, not from here.
            end();
        } else {
            says("I am glad to see thee, and I will help thee.");
            then(16);
        }
        return true;
    case 2:
        // Keeps the accusation from opening in the prison area, or once the avatar has been sent
        // to Blackgaol, even though TrialComplete is set by then.
        if (isNpcInArea(getParticipant(0), korvessaltalk::PrisonArea) || getFlag(korvessaltalk::SentToBlackgaol)) {
            end();
        } else if (getFlag(korvessaltalk::TrialComplete)) {
            says("Thou hast fulfilled the prophecy of my people.");
            then(354);
        } else {
            // The greeting belongs to the time before the compassion shrine is cleansed; between
            // that and the trial this entry stays silent.
            if (!getFlag(korvessaltalk::CompassionCleansed))
                sayLineUnstaged(getParticipant(0), "Greetings, stranger.");
            end();
        }
        return true;
    case 354:
        says("Fool, thou hast come here to die.");
        ScriptedDialogue::says(0, "Hear me, please.");
        says("I will let thee live, to see thy loved ones suffer as I have.");
        says("Thou canst not know my agony.");
        says("Thou didst kill the Gargoyle race.");
        says("The dead will not be forgotten.");
        reply(6, "I am tired of false accusations.");
        reply(7, "I have brought a Queen's egg.");
        offerChoices();
        return true;
    case 6:
        says("Thou hast won over Desbet, but Desbet is a fool. Thou canst not fool me.");
        // Leaving this way sets no flag, so entry 2 can open the accusation again later.
        reply(18, "It is useless to talk. Goodbye.");
        reply(7, "I have brought a Queen's egg.");
        offerChoices();
        return true;
    case 7:
        then(8);
        return true;
    case 8:
        takeItem(avatarRecord(), QueensEgg, 0);
        // This is the flag that lets entry 1 lead to the topics in entry 16 on later visits
        // instead of ending at once.
        setFlag(korvessaltalk::GaveEgg);
        says("I see the Queen's egg.");
        addGesture(avatarRecord(), 125, 0);
        says("I am confused. The destroyer saved an egg?");
        ScriptedDialogue::says(0, "Pride was the culprit. Would a destroyer bring thee an egg?");
        then(9);
        return true;
    case 9:
        says("I understand now.");
        says("I regret what I have done.");
        says("I blamed thy companion to repay thee.");
        says("How can I prove that I am sorry?");
        journalOnce(korvessaltalk::ApologyGuard, "Korvessal regrets blaming Zuriv and wants to help me.");
        then(16);
        return true;
    case 16:
        // Reached again after each topic. If the lens and mantra are told and the player now asks
        // about the sigil, entry 15 sets the last flag, returns here, and this test passes without
        // another list of questions.
        if (getFlag(korvessaltalk::LensesTopic) && getFlag(korvessaltalk::SigilTopic) && getFlag(korvessaltalk::MantraTopic)) {
            says("I am to blame for thy friend's plight. I will show thee a secret entrance to Blackgaol, "
                 "outside its walls: the north trail, then east across the bridge.");
            ScriptedDialogue::says(0, "I will meet thee there.");
            // SentToBlackgaol is set nowhere else in this class, so this call both notes the
            // meeting and moves entries 1 and 2 on to their later behaviour.
            journalOnce(korvessaltalk::SentToBlackgaol, "Korvessal will meet me at a secret entrance to Blackgaol.");
            then(17);
        } else {
            topics();
        }
        return true;
    case 17:
        triggerItem(getParticipant(0), 3);
        end();
        return true;
    case 10:
        says("Come back if thou hast more questions.");
        end();
        return true;
    case 13:
        // Handing over the lens is split in two: the line and gestures play here, and entry 32
        // gives the item and marks the topic.
        says("I found the red lens. Take it with my thanks.", 125);
        addGesture(avatarRecord(), 126, 0);
        then(32);
        return true;
    case 32:
        giveItem(avatarRecord(), RedLens, 1, 1);
        // LensesTopic serves as the journal guard and as the mark that the lens was given.
        // topics() is the only way to entry 13, so once the question is hidden no second lens can
        // be had.
        journalOnce(korvessaltalk::LensesTopic, "Korvessal gave me the red lens of the Lexicon.");
        then(16);
        return true;
    case 14:
        says("I do not know the mantra. The Book of Justice in the library may tell thee.");
        journalOnce(korvessaltalk::MantraTopic, "The Book of Justice in the library may hold the mantra of justice.");
        then(16);
        return true;
    case 15:
        says("The sigil is the Quill of Justice. The Book of Justice tells where it lies.");
        // Uses plain journal() and sets SigilTopic by hand, unlike the other two topics. The entry
        // cannot repeat, because topics() no longer offers the question once that flag is set.
        journal("The sigil of justice is the Quill of Justice.");
        setFlag(korvessaltalk::QuillQuest);
        setFlag(korvessaltalk::SigilTopic);
        then(16);
        return true;
    case 12:
        says("I am glad thou art safe.");
        ScriptedDialogue::says(0, "Thank thee for thy plea.");
        says("Goodbye, my friend.");
        end();
        return true;
    case 19:
        // Start of the introduction. Its replies loop back on themselves, as with 23 and 24, which
        // can each lead to the other, so the journal notes along the way go through journalOnce().
        says("Greetings, Avatar, and welcome back to Esterwold.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(29, "How dost thou know me?");
        reply(22, "Who art thou again?");
        offerChoices();
        return true;
    case 29:
        says("I know thee from the stories.");
        says("And from my people's legends of the False Prophet.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(22, "Who art thou again?");
        offerChoices();
        return true;
    case 22:
        says("I am Korvessal, a Gargoyle, saddened by his plight.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(21, korvessaltalk::WhatWrong);
        reply(30, "Who are the Gargoyles?");
        offerChoices();
        return true;
    case 30:
        says("It hurts me that thou hast forgotten the Gargoyles.");
        says("We are a proud race.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(21, korvessaltalk::WhatWrong);
        offerChoices();
        return true;
    case 21:
        says("Pride has swollen my race.");
        says("I was banished for opposing the dome.");
        says("And our lens of the Lexicon was stolen.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(23, korvessaltalk::WhoStole);
        reply(31, korvessaltalk::WhatDome);
        reply(24, korvessaltalk::WhyBanished);
        offerChoices();
        return true;
    case 23:
        says("I know nothing of the theft.");
        says("The Lexicon cannot be read without the lenses.");
        says("I hope thou findest the lens.");
        journalOnce(korvessaltalk::LensGuard, "The Gargoyles' lens of the Lexicon was stolen.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(26, korvessaltalk::WillTry);
        reply(25, korvessaltalk::WhyBanished);
        reply(27, korvessaltalk::Lexicon);
        offerChoices();
        return true;
    case 24:
        // The answer for a player who has not yet asked about the theft by this path, so it offers
        // that question; entry 25 is the same tale told after the theft came up, and leads to the
        // lens and the Lexicon instead.
        bannishment();
        journalOnce(korvessaltalk::BanishedGuard, "Korvessal and Desbet were exiled by the Gargoyles.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(23, korvessaltalk::WhoStole);
        reply(31, korvessaltalk::WhatDome);
        reply(28, "That is terrible news.");
        offerChoices();
        return true;
    case 25:
        bannishment();
        says("I hope thou findest the lens.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(26, korvessaltalk::WillTry);
        reply(27, korvessaltalk::Lexicon);
        offerChoices();
        return true;
    case 26:
        says("I am grateful, and hopeful.");
        end();
        return true;
    case 27:
        says("The Lexicon is the holy book of both our peoples.");
        says("Viewed through the lenses, it answers any question.");
        journalOnce(korvessaltalk::LexiconGuard, "The Lexicon answers any question when viewed through its lenses.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(26, korvessaltalk::WillTry);
        reply(25, korvessaltalk::WhyBanished);
        offerChoices();
        return true;
    case 28:
        says("I hope things will improve.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(23, korvessaltalk::WhoStole);
        offerChoices();
        return true;
    case 31:
        says("The Gargoyles built the domed city of Aquelle under the water, to keep apart from humans.");
        says("I advise thee not to go there.");
        says("They look down on humans.");
        reply(korvessaltalk::Farewell, korvessaltalk::Goodbye);
        reply(23, korvessaltalk::WhoStole);
        reply(24, korvessaltalk::WhyBanished);
        offerChoices();
        return true;
    // Plays after the talk at the prison and sets the condition for the plea in court: the shrine
    // of justice comes first.
    case 101:
        says("The entrance to the prison is under water.");
        says("Cleanse the shrine of justice before thou returnest to Thornwick; only then can I plead thy case.");
        ScriptedDialogue::says(0, "I will.");
        says("I will wait at the Court of Justice.");
        journalOnce(korvessaltalk::ShrineGuard, "Korvessal will plead Zuriv's case once I cleanse the shrine of justice.");
        end();
        return true;
    // Both are silent exits: 18 closes the accusation and Farewell the introduction. Entry 10, the
    // way out of the topics, has a parting line of its own.
    case 18:
    case korvessaltalk::Farewell:
        end();
        return true;
    default:
        return false;
    }
}
