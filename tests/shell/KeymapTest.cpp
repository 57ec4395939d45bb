/*
 * Checks the path from key text to a running command: names are parsed to 16-bit codes, key-map
 * lines attach codes to commands, and key events are turned into the same codes to find a handler.
 * The low byte of a code is the virtual key; 0x100 is Shift, 0x200 Alt, 0x400 Ctrl and 0x800 an
 * extended key. Code 0 means no key, and it can still sit in a command's binding list. The last
 * test goes through the global game settings, which it has to put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gumps/GumpEvent.h"
#include "tests/support/TempDir.h"
#include "shell/GameSettings.h"
#include "shell/KeyNames.h"
#include "shell/KeymapManager.h"

namespace {

// Takes the text by value because parseKeyCombination changes the string it is given.
std::uint16_t parse(std::string text) { return parseKeyCombination(text); }

TEST(KeyNames, TextsAndCodes)
{
    // Symbols typed with Shift carry the Shift bit themselves, so "!", "shift+1" and "SHIFT+!" all
    // give 0x131. Ctrl+alt+Delete is 0x400 + 0x200 + 0x800 + 0x2E = 0xE2E, Delete being an
    // extended key. An unknown name gives the same 0 as "undefined".
    const struct {
        const char* text;
        std::uint16_t code;
    } cases[] = {
        {"SHIFT+!", 0x131}, {"!", 0x131},         {"shift+1", 0x131},       {"ctrl+alt+Delete", 0xE2E},
        {"KeyPadPageUp", 0x21}, {"PageUp", 0x821}, {"undefined", 0},        {"UNDEFINED", 0},
        {"F5", 0x74},        {"a", 0x41},         {"Ctrl+A", 0x441},        {";", 0xBA},
        {"=", 0xBB},         {"+", 0x1BB},        {"KeypadEnter", 0x80D},   {"NoSuchKey", 0},
        {"{", 0x1DB},        {"}", 0x1DD},        {"ctrl+{", 0x5DB},        {"|", 0x1DC},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text), c.code) << c.text;

    std::string text = "ctrl+shift+x";
    parseKeyCombination(text);
    // The modifiers are stripped and the key that remains is left in upper case.
    EXPECT_EQ(text, "X");

    // Naming a code does not fully reverse parsing: the keypad's 0x21 and the extended 0x821 share
    // one name. A shifted key is named by its symbol if it has one, otherwise with a SHIFT+
    // prefix.
    EXPECT_EQ(keyNameFromCode(0x21), "PageUp");
    EXPECT_EQ(keyNameFromCode(0x821), "PageUp");
    EXPECT_EQ(keyNameFromCode(0x131), "!");
    EXPECT_EQ(keyNameFromCode(0x1DB), "{");
    EXPECT_EQ(keyNameFromCode(0x141), "SHIFT+a");
    EXPECT_EQ(keyNameFromCode(0xE2E), "CTRL+ALT+Delete");
    EXPECT_EQ(keyNameFromCode(0x2E), "Delete");
    EXPECT_EQ(keyNameFromCode(0), "");
}

GumpEvent keyEvent(int key, std::uint32_t modifiers)
{
    GumpEvent event;
    event.type = GumpEvent::Key;
    event.key = key;
    event.modifiers = modifiers;
    return event;
}

int lastHandler = 0;
// Each handler returns the number it stores, so the result of a dispatch shows which one ran.
int handlerA(const void*) { return lastHandler = 1; }
int handlerB(const void*) { return lastHandler = 2; }

TEST(Keymap, FileLinesBindKeysAsTheGrammarSays)
{
    KeymapManager keys;
    keys.registerCommand("jump", handlerA, 0, "undefined");
    keys.registerCommand("pause", handlerB, 1, "undefined");

    testsupport::TempDir dir;
    // The semicolon is a key when an equals sign follows it and otherwise starts a comment; in
    // "==jump" the first equals sign is the key. F5 and Escape alone leave no binding, while
    // shift+F5 does.
    testsupport::writeWholeFile(dir.file("test.kmp"),
                                "[Movement Commands]\r\n"
                                "  ;=  jump   \r\n"
                                "==jump\r\n"
                                "SHIFT+! = jump ; trailing comment\r\n"
                                "; a comment line\r\n"
                                "F5 = jump\r\n"
                                "shift+F5=jump\r\n"
                                "Escape = jump\r\n"
                                "NoSuchKey = jump\r\n"
                                "q = no_such_command\r\n"
                                "k=" + std::string(40, 'x') + "\r\n"
                                "[Interaction Commands]\r\n"
                                "p = pause\r\n"
                                "[Unrelated]\r\n"
                                "z = jump\r\n");
    keys.readFileAt(dir.file("test.kmp"));

    const KeyCommand* jump = keys.findCommand("JUMP");
    ASSERT_NE(jump, nullptr);
    std::vector<std::uint16_t> codes;
    for (const KeyBinding& binding : jump->bindings)
        codes.push_back(binding.code);
    // undefined and the unknown key (0), ";", "=", "!", shift+F5
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{0, 0, 0xBA, 0xBB, 0x131, 0x174}));
    EXPECT_TRUE(keys.findCommand("pause")->hasBinding(0x50));

    const KeyCommand* unknown = keys.findCommand("no_such_command");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->category, KeyCommand::FileOnlyCategory);
    EXPECT_TRUE(unknown->hasBinding(0x51));
    EXPECT_EQ(keys.findCommandByCode(0x4B), nullptr); // the overlong line is skipped
    EXPECT_EQ(keys.findCommandByCode(0x5A), nullptr); // outside the category sections

    // Dispatch: Shift held with "1" runs jump; the bare Shift key answers its number.
    lastHandler = 0;
    EXPECT_EQ(keys.dispatchKeyEvent(keyEvent(0x31, GumpEvent::Press | GumpEvent::LeftShift)), 1);
    EXPECT_EQ(keys.dispatchKeyEvent(keyEvent(0x10, GumpEvent::Press)), 0x10);
    EXPECT_EQ(keys.dispatchKeyEvent(keyEvent(0x51, GumpEvent::Press)), 0); // no handler
    // This key runs nothing and is answered with the event's modifier bits, unlike Shift, which is
    // answered with its key number.
    EXPECT_EQ(keys.dispatchKeyEvent(keyEvent(0x5B, GumpEvent::Press | GumpEvent::Extended)),
              static_cast<int>(GumpEvent::Press | GumpEvent::Extended));
}

TEST(Keymap, KeyBoundTwiceRunsTheFirstInListOrder)
{
    KeymapManager keys;
    keys.registerCommand("zeta", handlerB, 0, "g");
    keys.registerCommand("alpha", handlerA, 1, "g");
    keys.registerCommand("Beta", handlerA, 0, "g");
    // All three commands share G (0x47). The list is ordered by category and then by name: alpha
    // would win on name alone but is in category 1, and Beta precedes zeta within category 0.
    EXPECT_EQ(keys.findCommandByCode(0x47)->name, "Beta");
    // Only the low byte of the key number counts, so 0x147 does not pass for Shift. Ctrl, Alt and
    // the 0x8000 bit add 0x400, 0x200 and 0x800 to 0x47.
    EXPECT_EQ(KeymapManager::keyCodeFromEvent(keyEvent(0x147, GumpEvent::CtrlHeld | GumpEvent::RightAlt | 0x8000)),
              0xE47);
}

TEST(Keymap, LoadRegistersTheCommandsAndFixedBindings)
{
    testsupport::TempDir dir;
    // The settings are global and are restored by hand at the end, so an ASSERT in between could
    // return early and leave them pointing into the temporary folder.
    const std::string savedFolder = gameSettings.programFolder;
    const std::string folder = dir.path() + "/";
    std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
    std::snprintf(gameSettings.currentKeymap.value, sizeof gameSettings.currentKeymap.value, "%s", "keys.kmp");
    testsupport::writeWholeFile(dir.file("keys.kmp"), "[Camera Control commands]\r\nKeypad8=pitch_up\r\n");

    KeymapManager keys;
    keys.load();
    EXPECT_EQ(keys.commands().size(), 98u);
    // The file binds only Keypad8, so this key and Shift with Escape (0x11B) are bound by load
    // itself.
    EXPECT_EQ(keys.findCommandByCode(0x2C)->name, "take_screenshot");
    EXPECT_EQ(keys.findCommandByCode(0x11B)->name, "exit_to_old_camera");
    EXPECT_EQ(keys.findCommandByCode(0x68)->name, "pitch_up");
    EXPECT_EQ(keys.commands().front()->name, "backward");

    // A key map outside the program folder is not read.
    for (const char* name : {"../keys.kmp", "/etc/keys.kmp", "sub/../../keys.kmp", "..\\keys.kmp"})
        EXPECT_FALSE(keys.setFileName(name)) << name;
    EXPECT_TRUE(keys.setFileName("maps/mine.kmp"));

    std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", savedFolder.c_str());
    std::snprintf(gameSettings.currentKeymap.value, sizeof gameSettings.currentKeymap.value, "%s", "default.kmp");
}

} // namespace
