// The vitals text: level words by attribute and skill, the numbers, and the spell circle bounded.

#include <gtest/gtest.h>

#include "ui/VitalsText.h"

namespace {

TEST(VitalsText, LevelWordsNumbersAndTheCircle)
{
    Vitals v;
    v.strength = 0;
    v.dexterity = 3;
    v.intelligence = 2;
    v.hitPoints = 17;
    v.maxHitPoints = 30;
    v.mana = 4;
    v.gold = 120;
    v.arrows = 999;
    v.skills = {-2, 1, 2, 3, 9};
    v.circle = 3;
    EXPECT_EQ(VitalsText::make(v), "\x0C\x0C\t\tVitals\n\x0C\x0B"
                                   "Strength: Weak\nDexterity: Adept\nIntelligence: Brilliant\n"
                                   "Hit Points: 17/30\nMana: 4\n\t\t\xBC\xBD\xBE\nGold: 120\nArrows: 999\n"
                                   "\x0BSkills: \nFists: Novice\n1-handed: Apprentice\n2-handed: Journeyman\n"
                                   "Staffs: Master\nRange: Master\nMagic: Third Circle\n");
    // A circle read from a save past the eighth names the eighth; a negative one is linear.
    for (const auto& [circle, name] : {std::pair{9, "Eighth Circle"}, std::pair{200, "Eighth Circle"}, std::pair{-3, "Linear"}}) {
        v.circle = circle;
        const std::string text = VitalsText::make(v);
        EXPECT_EQ(text.substr(text.rfind("Magic: ")), std::string("Magic: ") + name + "\n");
    }
}

} // namespace
