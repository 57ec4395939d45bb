#pragma once
// The virtue shrines: a talking object asks for its mantra as a typed answer. Uncleansed, it asks
// the avatar for aid or tells what cleanses it; cleansed, it offers the ritual of restoration (a
// second typed answer with three attempts). During the cleansing sequence (entries 100 and 101) it
// accepts the mantra, then grants an advancement of strength, dexterity, intelligence or, with all
// three at their top, karma, and answers the sequence through flag bits on its item. The members
// differ in their state numbers, flags and texts; a text a member leaves null is the shared one.

#include "talk/ConversationProcess.h"

#include <cstdint>

class ShrineConversationProcess : public ConversationProcess {
public:
    // Signals to the cleansing sequence on the shrine's item.
    static constexpr std::uint32_t MantraAccepted = 0x4000;
    static constexpr std::uint32_t TurnOver = 0x8000;
    // Both set: the shrine only runs its trigger script 2 when used.
    static constexpr std::uint32_t TriggerOnly = 0x10000 | 0x20000;
    static constexpr std::int32_t TypedEntryValue = 100;
    static constexpr int RestorationAttempts = 3;

    // What a member numbers and says.
    struct Script {
        const char* className;
        int npc;
        int cleansedFlag;
        const char* mantra;
        // The states of the player's mantra (asked, right, wrong) and of the sequence's.
        std::int32_t playerMantra, playerRight, playerWrong;
        std::int32_t cleansingMantra, cleansingRight, cleansingWrong;
        // The restoration offer (Yes leads to the words' state), the parting state, the words.
        std::int32_t offer, words, parting, wordsRight, wordsWrong;
        // The aid request (or instructions) of an uncleansed shrine, and the state after it (0: none).
        std::int32_t aid, afterAid;
        // The advancement of strength (dexterity, intelligence and karma follow) and the state
        // that ends the sequence's camera hold.
        std::int32_t strength, release;
        const char* mantraPrompt;
        const char* aidLines[8];
        // The journal line of the cleansing; null for none.
        const char* journal;
        // The answer to a wrong mantra while uncleansed, and once cleansed (the mantra forgotten).
        const char* failureLines[2] = {};
        const char* forgotten = nullptr;
        // Said before the restoration offer; null: the shared offer line alone.
        const char* restoredLines[2] = {};
        // After a No to the offer; after the last wrong words; the advancement question.
        const char* farewell = nullptr;
        const char* learnTheWords = nullptr;
        const char* attributeQuestion = nullptr;
        // After the instructions: a spell the avatar learns each time (-1: none) and a journal
        // entry written once under its guard flag (null: none).
        int instructionSpell = -1;
        int instructionJournalGuard = -1;
        const char* instructionJournal = nullptr;
    };

    // The words of restoration, the same for every shrine.
    static constexpr const char* RestorationWords = "kal vera sunt";

protected:
    ShrineConversationProcess(const Script& script, Item* item, Item* other, std::int32_t a, std::int32_t b);

    bool step(std::int32_t current) override;
    // The shrine says a line (staged, positional).
    void shrineSays(const char* text);

    const Script& script;
    std::int32_t failedRestorations = 0;

private:
    static const char* text(const char* own, const char* shared);
    void signal(std::uint32_t bit);
    void askMantra(std::int32_t right, std::int32_t wrong);
    void wrongMantra();
    void chooseAdvancement();
    void advance(std::int32_t which);
};
