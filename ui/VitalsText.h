#pragma once
// The journal's vitals: the avatar's attributes, hit points, mana, gold, arrows, skills and spell
// circle made up as one text in the layout codes (font changes, a page break before the skills).

#include <array>
#include <string>

struct Vitals {
    int strength = 0;
    int dexterity = 0;
    int intelligence = 0;
    int hitPoints = 0;
    int maxHitPoints = 0;
    int mana = 0;
    int gold = 0;
    int arrows = 0;
    // Fists, one-handed, two-handed, staffs, range.
    std::array<int, 5> skills{};
    // The highest spell circle, 0 (linear) to 8; values outside are clamped.
    int circle = 0;
};

class VitalsText {
public:
    static std::string make(const Vitals& vitals);
};
