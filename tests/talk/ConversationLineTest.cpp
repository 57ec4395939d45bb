/*
 * Checks the building blocks of a talk, lines and choices, without a running conversation. Lines
 * are built directly or through the translate functions, then asked for the text, number, camera
 * defaults and gestures they ended up with. Choices take such lines and are looked up by position
 * or by text.
 */
#include "npc/NPCRecord.h"
#include "talk/ChoiceList.h"
#include "talk/LineTranslation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConversationLineTest, TranslationIsShownInTheCodePage)
{
    // The code page is Windows-1252: U+00FC and U+00DF keep their values, the euro sign becomes
    // 0x80, and U+4E00 has no place there and turns into a question mark. Each character gives one
    // byte, so text and translation both have length 13.
    const std::u16string translated = u"Gr\u00FC\u00DF dich \u20AC \u4E00";
    ConversationLine line("Hello", translated.c_str(), static_cast<int>(translated.size()), 42);
    EXPECT_STREQ(line.getText(), "Gr\xFC\xDF dich \x80 ?");
    EXPECT_STREQ(line.getEnglishText(), "Hello");
    EXPECT_EQ(line.getTranslationNumber(), 42);
    EXPECT_EQ(line.getTranslationLength(), static_cast<int>(translated.size()));
    line.setText("other");
    EXPECT_STREQ(line.getText(), "other");
    // Puts the translation back over "other": the length returns from 5 to 13.
    line.applyTranslation();
    EXPECT_EQ(line.getTextLength(), static_cast<int>(translated.size()));

    const CameraBlock& camera = line.camera;
    EXPECT_EQ(camera.shotMode, 1);
    EXPECT_EQ(camera.shotFlags, 63);
    EXPECT_FLOAT_EQ(camera.distance, 150.0f);
    EXPECT_EQ(camera.textValue, 10);
}

TEST(ConversationLineTest, MissingKeyShowsEnglishAndIsNeverVoiced)
{
    auto line = translateUiLine("Where am I?");
    EXPECT_STREQ(line->getText(), "Where am I?");
    EXPECT_EQ(line->getTranslation(), nullptr);
    EXPECT_EQ(line->getTranslationNumber(), -1);
    EXPECT_TRUE(line->speaker.isNull());
    // When the lookup fails, the number asked for is dropped: 248 comes back as -1.
    auto byNumber = translateLineByNumber(248, "Save failed");
    EXPECT_STREQ(byNumber->getText(), "Save failed");
    EXPECT_EQ(byNumber->getTranslationNumber(), -1);
}

TEST(ConversationLineTest, GesturesStopAtEightAndSkipMinusOne)
{
    ConversationLine line("x", nullptr, 0, -1);
    // A gesture of -1 takes no slot, so 100 lands at index 0. Of the nine that follow, 100 to 107
    // fill the eight slots and 108 is dropped.
    line.addGesture(&npcTable[3], -1, 0);
    for (int i = 0; i < 9; ++i)
        line.addGesture(&npcTable[3], 100 + i, i);
    ASSERT_EQ(line.getGestureCount(), 8);
    EXPECT_EQ(line.getGesture(0), 100);
    EXPECT_EQ(line.getGesture(7), 107);
    EXPECT_EQ(line.getGestureSpeaker(7), &npcTable[3]);
}

TEST(ConversationLineTest, ObjectRecordLinesCarryNoGesture)
{
    npcTable[215].setName("Object");
    npcTable[12].setName("Mira");
    EXPECT_EQ(translateSpeakerLine(&npcTable[215], "Hm.", 5, 0)->getGestureCount(), 0);
    auto line = translateSpeakerLine(&npcTable[12], "Hm.", 5, 0);
    ASSERT_EQ(line->getGestureCount(), 1);
    EXPECT_EQ(line->getGestureSpeaker(0), &npcTable[12]);
}

TEST(ChoiceListTest, LastAddedIsShownFirstAndWinsOnEqualText)
{
    ChoiceList choices;
    choices.addChoice(10).setChoiceLine(translateUiLine("A"));
    choices.addChoice(20).setChoiceLine(translateUiLine("B"));
    choices.addChoice(30).setChoiceLine(translateUiLine("C"));
    choices.addChoice(40).setChoiceLine(translateUiLine("A"));
    ASSERT_EQ(choices.getCount(), 4);
    // Option 0 is the newest, state 40. Option 1 is "C", and option 3 is the "A" added first,
    // state 10. The search by text also meets the newest first, hence 40, and it is
    // case-sensitive.
    EXPECT_STREQ(choices.option(1)->line->getText(), "C");
    EXPECT_STREQ(choices.option(3)->line->getText(), "A");
    EXPECT_EQ(choices.findStateByText("A"), 40);
    EXPECT_EQ(choices.findStateByText("a"), -1);
    choices.clear();
    EXPECT_EQ(choices.getCount(), 0);
    EXPECT_EQ(choices.findStateByText("B"), -1);
}

} // namespace
