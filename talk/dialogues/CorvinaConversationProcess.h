#pragma once
// Zuriv (NPC 9), captain of the ship and the avatar's companion: the talk opens on the scene her
// place and the story flags call for, and her destination menu sails the ship: the voyage value
// goes into flag 292 and trigger 1 of her item carries the ship and its riders there.

#include "talk/ConversationProcess.h"

class CorvinaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 9;
    static constexpr int DestinationFlag = 292;
    static constexpr std::int32_t MenuState = 88;
    // The voyage states, by destination.
    static constexpr std::int32_t ToVerevir = 89;
    static constexpr std::int32_t ToRozezidadoRid = 90;
    static constexpr std::int32_t ToVezereve = 91;
    static constexpr std::int32_t ToRerov = 92;
    static constexpr std::int32_t ToGorvath = 93;
    static constexpr std::int32_t ToRavuvor = 95;
    static constexpr std::int32_t ToVorlasse = 96;
    // A state without code: the talk ends without a line.
    static constexpr std::int32_t Ends = 48;

    CorvinaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    bool inArea(int area) const;
    void says(const char* text, std::int32_t gesture = -1);
    void avatarSays(const char* text, std::int32_t gesture = -1);
    void reply(std::int32_t next, const char* text);
    void journalOnce(int guard, const char* text);
    void opening();
    void atVerevir();
    void atRozezidadoRid();
    void atDarevuz();
    void atVorlasse();
    void atIsleOfVigil();
    void lexiconReminder();
    void destinationMenu();
    // The voyage to the destination's value; off the ship the talk just ends.
    void voyage(int value);

    // The story scenes (CorvinaConversationScenes.cpp): false for a state without code.
    bool sceneStep(std::int32_t current);
    bool firstMeeting(std::int32_t current);
    bool drawnToGorvath(std::int32_t current);
    bool vigilAndFarewell(std::int32_t current);
    void backForTheCharts();
    // The choices of states 135 and 138 (below decks only in 135).
    void helmOrAbyss(bool belowDecks);
    void afterTheAbyss();
    // Rozezidad'o Rid, the chart, Darevuz and the future (CorvinaConversationIslands.cpp).
    bool rozezidadoRid(std::int32_t current);
    bool chartAndDarevuz(std::int32_t current);
    bool talkAboutTheFuture(std::int32_t current);
    // The reunion at Vezereve, Blackgaol, Rerov and Dodozevi's past (CorvinaConversationReunion.cpp).
    bool reunion(std::int32_t current);
    bool blackgaolAndRerov(std::int32_t current);
    void vexmireExchange(const char* opening);
    void withoutTrust();
    void hideUntilCleared();
    void artifactQuestions(bool bell, bool book, bool candle);
};
