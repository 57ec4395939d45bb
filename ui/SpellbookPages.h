#pragma once
// The sections of the spellbook: 0 contents, 1 the spells (a spread per circle), 2 the rituals the
// avatar has learnt, 3 the glossary of the words of power, 4 the reagents, 5 the travel gates.

#include <array>
#include <string>

class JournalBook;

class SpellbookPages {
public:
    static constexpr int Circles = 9;
    static constexpr int FirstRitual = 137;
    static constexpr int LastRitual = 145;
    // The spells of each circle: the left page's, then the right page's from the top.
    static constexpr std::array<std::array<int, 4>, Circles> circleSpells{{
        {1, 2, 3, 4}, {5, 10, 7, 8}, {9, 18, 11, 12}, {17, 6, 15, 16}, {29, 14, 19, 20},
        {21, 22, 23, 24}, {13, 26, 27, 28}, {25, 30, 31, 32}, {33, 34, 35, 36},
    }};

    // Builds the book's current section.
    static void build(JournalBook& book);
    static void buildContents(JournalBook& book);
    static void buildSpellPages(JournalBook& book);
    static void buildRitualPages(JournalBook& book);
    static void buildGlossaryPages(JournalBook& book);
    static void buildReagentsPage(JournalBook& book);
    static void buildTravelGatePages(JournalBook& book);

    // The spells of the spread shown that the avatar knows, in page order ("none" when none); with
    // Q7_LOG the spread of spells is logged with them as it shows.
    static std::string knownOnSpread(const JournalBook& book);
    static void spreadShown(const JournalBook& book);
};
