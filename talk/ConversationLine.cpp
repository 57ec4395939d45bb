/*
 * Keeps a line's English, translated and displayed text apart: construction and applyTranslation
 * fill the displayed form from the translation, and setText replaces that form alone.
 */
#include "talk/ConversationLine.h"

#include "platform/win/CodePage.h"

#include <vector>

namespace {

// The code page form of a 16-bit text, cut at its first zero.
std::string toAnsi(const std::u16string& wide)
{
    std::vector<char> bytes(wide.size() + 1, '\0');
    win::wideCharToMultiByte(wide.c_str(), static_cast<int>(wide.size()) + 1, bytes.data(),
                             static_cast<int>(bytes.size()));
    // Ends the text inside the buffer even if the conversion filled it or failed.
    bytes.back() = '\0';
    return std::string(bytes.data());
}

} // namespace

// englishText copies text, which works because text is declared first and so initialized first;
// swapping the two members would copy an unbuilt string.
ConversationLine::ConversationLine(const char* english, const char16_t* translated, int translatedLength,
                                   std::int32_t number)
    : text(english ? english : ""), englishText(text), translationNumber(number)
{
    if (translated && translatedLength >= 0) {
        translation.emplace(translated, static_cast<std::size_t>(translatedLength));
        text = toAnsi(*translation);
    }
}

void ConversationLine::setText(const char* newText)
{
    text = newText ? newText : "";
}

void ConversationLine::applyTranslation()
{
    if (translation)
        text = toAnsi(*translation);
}

void ConversationLine::addGesture(NPCRecord* performer, std::int32_t gesture, std::int32_t time)
{
    if (gesture == -1 || gestureCount >= MaxGestures)
        return;
    gestures[gestureCount] = gesture;
    gestureSpeakers[gestureCount] = performer;
    gestureTimes[gestureCount] = time;
    ++gestureCount;
}
