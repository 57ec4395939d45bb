/*
 * Builds conversation lines by looking up the text for an English sentence by key, or for a number
 * directly. The speaker and UI variants choose a key prefix, go through translateLineByKey and
 * then set or release the speaker. A text that is not found still gives a line, with the English
 * alone, so only a missing speaker yields null.
 */
#include "talk/LineTranslation.h"

#include "core/CrashBox.h"
#include "npc/NPCRecord.h"
#include "talk/TextManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int ObjectRecord = 215;
constexpr int GateQuestionerRecord = 238;

// The text of an archive entry as 16-bit characters; empty when it has none.
template <class Length, class Read>
std::u16string entryText(std::int32_t id, Length getLength, Read read)
{
    // A missing entry, a length of zero or less and a failed read all end in an empty string,
    // which lineWithText turns into a null text.
    std::int32_t length = 0;
    if (!getLength(id, length) || length <= 0)
        return {};
    std::vector<std::uint16_t> raw(static_cast<std::size_t>(length));
    if (!read(id, raw.data()))
        return {};
    return std::u16string(raw.begin(), raw.end());
}

std::unique_ptr<ConversationLine> lineWithText(const char* englishText, const std::u16string& text, int number)
{
    return std::make_unique<ConversationLine>(englishText, text.empty() ? nullptr : text.data(),
                                              static_cast<int>(text.size()), number);
}

} // namespace

std::unique_ptr<ConversationLine> translateLineByKey(const char* prefix, const char* englishText)
{
    // Prefix and English text are simply joined, null counting as empty: "UI : " and "Yes" look up
    // "UI : Yes".
    const std::string key = std::string(prefix ? prefix : "") + (englishText ? englishText : "");
    std::int32_t number = -1;
    if (!TextManager::findTextId(key.c_str(), number)) {
        // With a key table open, a line without its entry is shown in English: a gap in the texts.
        if (TextManager::hasKeyTable())
            logMessage("talk: no text for \"%s\"", key.c_str());
        return lineWithText(englishText, {}, -1);
    }
    return lineWithText(englishText, entryText(number, TextManager::getTextLength, TextManager::readText), number);
}

std::unique_ptr<ConversationLine> translateLineByNumber(int number, const char* fallback)
{
    // The number serves only for the lookup among the misc texts; the line itself carries -1, as a
    // line without a key entry does.
    return lineWithText(fallback, entryText(number, TextManager::getMiscTextLength, TextManager::readMiscText), -1);
}

std::unique_ptr<ConversationLine> translateSpeakerLine(NPCRecord* speaker, const char* englishText,
                                                       std::int32_t gesture, std::int32_t time)
{
    if (!speaker)
        return nullptr;
    const std::string prefix = speaker->getName() + " : ";
    auto line = translateLineByKey(prefix.c_str(), englishText);
    line->speaker = speaker->getItem();
    const int index = speaker->getIndex();
    // These two records get their line and speaker but no gesture.
    if (index != ObjectRecord && index != GateQuestionerRecord)
        line->addGesture(speaker, gesture, time);
    return line;
}

std::unique_ptr<ConversationLine> translateUiLine(const char* englishText)
{
    auto line = translateLineByKey("UI : ", englishText);
    line->speaker.release();
    return line;
}
