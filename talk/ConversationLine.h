#pragma once
// One piece of text a conversation shows or speaks: the English text, its translation and number
// (also the number of its speech sample), the speaker, up to eight gestures and a camera block.

#include "talk/CameraBlock.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <optional>
#include <string>

class NPCRecord;

class ConversationLine {
public:
    static constexpr int MaxGestures = 8;

    // The translation, when given, is converted to the ANSI code page and becomes the displayed
    // text; else the English text is shown.
    ConversationLine(const char* englishText, const char16_t* translation, int translationLength,
                     std::int32_t translationNumber);

    ConversationLine(const ConversationLine&) = delete;
    ConversationLine& operator=(const ConversationLine&) = delete;

    const char* getText() const { return text.c_str(); }
    const char* getEnglishText() const { return englishText.c_str(); }
    // Null when the line has no translation.
    const char16_t* getTranslation() const { return translation ? translation->c_str() : nullptr; }
    std::int32_t getTranslationNumber() const { return translationNumber; }
    int getTextLength() const { return static_cast<int>(text.size()); }
    int getTranslationLength() const { return translation ? static_cast<int>(translation->size()) : 0; }
    void setText(const char* newText);
    // Makes the converted translation the displayed text again; nothing without one.
    void applyTranslation();

    // Ignored for gesture -1 or when the line holds MaxGestures already.
    void addGesture(NPCRecord* performer, std::int32_t gesture, std::int32_t time);
    int getGestureCount() const { return gestureCount; }
    std::int32_t getGesture(int i) const { return gestures[i]; }
    NPCRecord* getGestureSpeaker(int i) const { return gestureSpeakers[i]; }
    std::int32_t getGestureTime(int i) const { return gestureTimes[i]; }

    ItemHandle speaker;
    CameraBlock camera;

private:
    std::string text;
    std::string englishText;
    std::optional<std::u16string> translation;
    std::int32_t translationNumber;
    std::int32_t gestures[MaxGestures] = {};
    NPCRecord* gestureSpeakers[MaxGestures] = {};
    std::int32_t gestureTimes[MaxGestures] = {};
    int gestureCount = 0;
};
