/*
 * Translates key texts into 16-bit key codes and back through tables of key names, symbols typed
 * with Shift and modifier words. Parsing takes off the modifier words, turns a lone shifted symbol
 * into its key plus Shift, and looks up what is left. Naming runs the other way: it writes Ctrl
 * and Alt first and lets a shifted symbol stand for Shift where the key has one. A separate check
 * tells which bare key names the key-map file may not bind.
 */
#include "shell/KeyNames.h"

#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {

// A row of the name table. Names are compared without regard to case.
struct KeyName {
    const char* name;
    std::uint8_t vk;
    // Adds 0x800 to the code, which tells apart two keys that share a virtual-key code: Enter is
    // 0x0D and KeypadEnter 0x80D.
    bool extended;
};

// First match wins in both directions, so the order matters.
constexpr KeyName keyNames[] = {
    {"Backspace", 0x08, false},   {"Tab", 0x09, false},           {"Clear", 0x0C, false},
    {"Enter", 0x0D, false},       {"KeypadEnter", 0x0D, true},    {"Shift", 0x10, false},
    {"Ctrl", 0x11, false},        {"Ctrl", 0x11, true},           {"Alt", 0x12, false},
    {"Alt", 0x12, true},          {"Pause", 0x13, false},         {"CapsLock", 0x14, false},
    {"ESC", 0x1B, false},         {"ESCAPE", 0x1B, false},        {"Space", 0x20, false},
    {"PageUp", 0x21, true},       {"KeyPadPageUp", 0x21, false},  {"PageDown", 0x22, true},
    {"KeyPadPageDown", 0x22, false}, {"End", 0x23, true},         {"KeyPadEnd", 0x23, false},
    {"Home", 0x24, true},         {"KeyPadHome", 0x24, false},    {"Left", 0x25, true},
    {"KeyPadLeft", 0x25, false},  {"Up", 0x26, true},             {"KeyPadUp", 0x26, false},
    {"Right", 0x27, true},        {"KeyPadRight", 0x27, false},   {"Down", 0x28, true},
    {"KeyPadDown", 0x28, false},  {"PrintScrn", 0x2C, false},     {"Insert", 0x2D, true},
    {"KeyPadInsert", 0x2D, false}, {"Delete", 0x2E, true},        {"KeyPadDelete", 0x2E, false},
    {"0", 0x30, false}, {"1", 0x31, false}, {"2", 0x32, false}, {"3", 0x33, false}, {"4", 0x34, false},
    {"5", 0x35, false}, {"6", 0x36, false}, {"7", 0x37, false}, {"8", 0x38, false}, {"9", 0x39, false},
    {"a", 0x41, false}, {"b", 0x42, false}, {"c", 0x43, false}, {"d", 0x44, false}, {"e", 0x45, false},
    {"f", 0x46, false}, {"g", 0x47, false}, {"h", 0x48, false}, {"i", 0x49, false}, {"j", 0x4A, false},
    {"k", 0x4B, false}, {"l", 0x4C, false}, {"m", 0x4D, false}, {"n", 0x4E, false}, {"o", 0x4F, false},
    {"p", 0x50, false}, {"q", 0x51, false}, {"r", 0x52, false}, {"s", 0x53, false}, {"t", 0x54, false},
    {"u", 0x55, false}, {"v", 0x56, false}, {"w", 0x57, false}, {"x", 0x58, false}, {"y", 0x59, false},
    {"z", 0x5A, false},
    {"Keypad0", 0x60, false}, {"Keypad1", 0x61, false}, {"Keypad2", 0x62, false}, {"Keypad3", 0x63, false},
    {"Keypad4", 0x64, false}, {"Keypad5", 0x65, false}, {"Keypad6", 0x66, false}, {"Keypad7", 0x67, false},
    {"Keypad8", 0x68, false}, {"Keypad9", 0x69, false}, {"Keypad*", 0x6A, false}, {"Keypad+", 0x6B, false},
    {"Keypad-", 0x6D, false}, {"Keypad.", 0x6E, false}, {"Keypad/", 0x6F, false},
    {"F1", 0x70, false}, {"F2", 0x71, false}, {"F3", 0x72, false}, {"F4", 0x73, false}, {"F5", 0x74, false},
    {"F6", 0x75, false}, {"F7", 0x76, false}, {"F8", 0x77, false}, {"F9", 0x78, false}, {"F10", 0x79, false},
    {"F11", 0x7A, false}, {"F12", 0x7B, false},
    {"NumLock", 0x90, true},      {"ScrollLock", 0x91, false},
    {";", 0xBA, false}, {"=", 0xBB, false}, {",", 0xBC, false}, {"-", 0xBD, false}, {".", 0xBE, false},
    {"/", 0xBF, false}, {"`", 0xC0, false}, {"LeftBracket", 0xDB, false}, {"\\", 0xDC, false},
    {"RightBracket", 0xDD, false}, {"'", 0xDE, false},
};
static_assert(sizeof keyNames / sizeof keyNames[0] == 112);

// A symbol typed with Shift, the text of the key that carries it and that key's virtual-key code,
// paired as on a US keyboard.
struct ShiftedSymbol {
    char symbol;
    const char* key;
    std::uint8_t vk;
};

constexpr ShiftedSymbol shiftedSymbols[] = {
    {'!', "1", 0x31}, {'@', "2", 0x32}, {'#', "3", 0x33}, {'$', "4", 0x34}, {'%', "5", 0x35},
    {'^', "6", 0x36}, {'&', "7", 0x37}, {'*', "8", 0x38}, {'(', "9", 0x39}, {')', "0", 0x30},
    {':', ";", 0xBA}, {'+', "=", 0xBB}, {'<', ",", 0xBC}, {'_', "-", 0xBD}, {'>', ".", 0xBE},
    {'?', "/", 0xBF}, {'~', "`", 0xC0}, {'{', "[", 0xDB}, {'|', "\\", 0xDC}, {'}', "]", 0xDD},
    {'"', "'", 0xDE},
};

struct Modifier {
    const char* word;
    std::uint16_t bit;
};

constexpr Modifier modifiers[] = {{"SHIFT+", keycode::Shift}, {"ALT+", keycode::Alt}, {"CTRL+", keycode::Ctrl}};

} // namespace

// For "ctrl+alt+Delete" the two modifier words give 0x600, and DELETE matches the extended row
// 0x2E, so the code is 0xE2E and the text is left as "DELETE".
std::uint16_t parseKeyCombination(std::string& text)
{
    // This answer comes before the upper-casing, so the text keeps the case it was given.
    if (strcasecmp(text.c_str(), "undefined") == 0)
        return 0;
    // The modifier words are searched for in capitals, so the text must be upper-cased first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::uint16_t code = 0;
    for (const Modifier& modifier : modifiers) {
        // The word may stand anywhere in the text, so the modifiers can come in either order. One
        // occurrence of each is removed; a repeated word stays and spoils the name lookup.
        const std::size_t at = text.find(modifier.word);
        if (at == std::string::npos)
            continue;
        code |= modifier.bit;
        text.erase(at, std::char_traits<char>::length(modifier.word));
    }
    const ShiftedSymbol* symbol = nullptr;
    // This has to follow the removal of the modifiers: "CTRL++" is down to "+" by now, which
    // becomes "=" with Shift and ends as 0x5BB. Both "!" and "SHIFT+!" give 0x131, since setting
    // the Shift bit twice changes nothing.
    if (text.size() == 1) {
        for (const ShiftedSymbol& shifted : shiftedSymbols) {
            if (text[0] == shifted.symbol) {
                symbol = &shifted;
                text = shifted.key;
                code |= keycode::Shift;
                break;
            }
        }
    }
    for (const KeyName& key : keyNames) {
        if (strcasecmp(key.name, text.c_str()) == 0)
            return static_cast<std::uint16_t>(code | key.vk | (key.extended ? keycode::Extended : 0));
    }
    // "[" and "]" are named LeftBracket and RightBracket: a shifted symbol is known by its key's code.
    if (symbol)
        return static_cast<std::uint16_t>(code | symbol->vk);
    // An empty text, such as what "shift+" leaves, ends here too.
    const std::string message = "There is an error in your keymap file.  " + text + " is not a recognized key.";
    win::messageBox(nullptr, message.c_str(), nullptr, win::MB_OK);
    return 0;
}

std::string keyNameFromCode(std::uint16_t code)
{
    std::string text;
    if (code & keycode::Ctrl)
        text += "CTRL+";
    if (code & keycode::Alt)
        text += "ALT+";
    const std::uint8_t vk = static_cast<std::uint8_t>(code & 0xFF);
    const ShiftedSymbol* symbol = nullptr;
    // A shifted symbol replaces both the word and the key name: 0x131 is written "!", while 0x11B
    // has no symbol and is written "SHIFT+ESC".
    if (code & keycode::Shift) {
        for (const ShiftedSymbol& shifted : shiftedSymbols) {
            if (shifted.vk == vk) {
                symbol = &shifted;
                break;
            }
        }
        if (!symbol)
            text += "SHIFT+";
    }
    for (const KeyName& key : keyNames) {
        if (key.vk != vk)
            continue;
        if ((code & keycode::Extended) && key.extended)
            text += key.name;
        else if (symbol)
            text += symbol->symbol;
        else
            text += key.name;
        // Stopping at the first row is what makes 0x1B read "ESC" and not "ESCESCAPE".
        break;
    }
    return text;
}

// The whole text is compared, so "F5" is reserved while "CTRL+F5" and "SHIFT+ESCAPE" are not. The
// caller has to upper-case it first.
bool isReservedKeyName(const std::string& upperText)
{
    if (upperText == "ESC" || upperText == "ESCAPE")
        return true;
    static constexpr const char* functionKeys[] = {"F1", "F2", "F3", "F4", "F5", "F6",
                                                   "F7", "F8", "F9", "F10", "F11", "F12"};
    for (const char* name : functionKeys) {
        if (upperText == name)
            return true;
    }
    return false;
}
