#pragma once
// Lines made from English text and translated through the text archives.

#include "talk/ConversationLine.h"

#include <cstdint>
#include <memory>

class NPCRecord;

// The key is prefix followed by the English text; a key the archives lack gives the English text
// with number -1. The number is kept when its text cannot be read.
std::unique_ptr<ConversationLine> translateLineByKey(const char* prefix, const char* englishText);
// The miscellaneous text number as translation, fallback as English text, number -1.
std::unique_ptr<ConversationLine> translateLineByNumber(int number, const char* fallback);
// A character's line: key "<name> : <text>", spoken by the record's item; records 215 and 238
// never carry gestures, others get (gesture, speaker, time) unless gesture is -1.
std::unique_ptr<ConversationLine> translateSpeakerLine(NPCRecord* speaker, const char* englishText,
                                                       std::int32_t gesture, std::int32_t time);
// An interface text: key "UI : <text>", no speaker.
std::unique_ptr<ConversationLine> translateUiLine(const char* englishText);
