/*
 * Builds the vitals page as one string from a Vitals record. Labels and words come from BookLines
 * by line number, with the English text passed beside it; attributes and skills go through a
 * four-step word table, counts through a printf format. Nothing is kept between calls, and the
 * order of the appends is the order on the page.
 */
#include "ui/VitalsText.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "ui/BookLines.h"

namespace {

struct Word {
    int number;
    const char* english;
};

// Level 0 or less, 1, 2, 3 or more.
std::string levelWord(const Word (&words)[4], int level)
{
    // Clamping keeps the index inside the table: strength 5 gives entry 3, Heroic, and -2 gives
    // entry 0, Weak.
    const Word& word = words[std::clamp(level, 0, 3)];
    return BookLines::get(word.number, word.english);
}

std::string attribute(const Word& name, const Word (&words)[4], int level)
{
    return BookLines::get(name.number, name.english) + ": " + levelWord(words, level) + "\n";
}

// The format must take the name as %s first, then one or two ints; with a single %d, snprintf
// ignores b.
std::string number(const Word& name, const char* format, int a, int b = 0)
{
    char text[256];
    // A line longer than 255 characters is cut, not overrun.
    std::snprintf(text, sizeof text, format, BookLines::get(name.number, name.english).c_str(), a, b);
    return text;
}

} // namespace

std::string VitalsText::make(const Vitals& v)
{
    static constexpr Word strength[4] = {{31, "Weak"}, {32, "Strong"}, {33, "Powerful"}, {34, "Heroic"}};
    static constexpr Word dexterity[4] = {{36, "Clumsy"}, {37, "Nimble"}, {38, "Proficient"}, {39, "Adept"}};
    static constexpr Word intelligence[4] = {{41, "Dim"}, {42, "Smart"}, {43, "Brilliant"}, {44, "Genius"}};
    static constexpr Word skill[4] = {{50, "Novice"}, {51, "Apprentice"}, {52, "Journeyman"}, {53, "Master"}};
    static constexpr Word skills[5] = {{54, "Fists"}, {55, "1-handed"}, {56, "2-handed"}, {57, "Staffs"}, {58, "Range"}};
    static constexpr const char* circles[9] = {"Linear", "First Circle", "Second Circle", "Third Circle", "Fourth Circle",
                                               "Fifth Circle", "Sixth Circle", "Seventh Circle", "Eighth Circle"};

    std::string text = "\x0C\x0C\t\t" + BookLines::get(25, "Vitals") + "\n\x0C\x0B";
    text += attribute({30, "Strength"}, strength, v.strength);
    text += attribute({35, "Dexterity"}, dexterity, v.dexterity);
    text += attribute({40, "Intelligence"}, intelligence, v.intelligence);
    text += number({45, "Hit Points"}, "%s: %d/%d\n", v.hitPoints, v.maxHitPoints);
    text += number({48, "Mana"}, "%s: %d\n", v.mana);
    text += "\t\t\xBC\xBD\xBE\n";
    text += number({274, "Gold"}, "%s: %d\n", v.gold);
    text += number({275, "Arrows"}, "%s: %d\n", v.arrows);
    text += "\x0B" + BookLines::get(49, "Skills") + ": \n";
    // v.skills has to hold as many entries as this table, in the same order.
    for (std::size_t i = 0; i < std::size(skills); ++i)
        text += attribute(skills[i], skill, v.skills[i]);
    const int circle = std::clamp(v.circle, 0, 8);
    text += BookLines::get(59, "Magic") + ": " + BookLines::get(60 + circle, circles[circle]) + "\n";
    return text;
}
