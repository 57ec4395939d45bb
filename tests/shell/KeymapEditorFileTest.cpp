// A key-map file written by the settings editor's file model binds, in the game, the keys the
// editor stored for each command.

#include <gtest/gtest.h>

#include <string>

#include "editor/CKeymapFile.h"
#include "shell/KeyNames.h"
#include "shell/KeymapManager.h"
#include "tests/support/TempDir.h"

namespace {

TEST(KeymapEditorFile, TheGameReadsWhatTheEditorWrote)
{
    // A slot is twice the position of its heading in the text loaded below: slot 8 is the fifth
    // heading, camera control. Each row needs a different key, because the lookup by code returns
    // a single command.
    const struct {
        const char* command;
        int slot; // the editor's section slot
        const char* keys;
    } rows[] = {
        {"forward", 0, "w"},
        {"jump", 0, "Space"},
        {"activate_inventory", 2, "i"},
        {"open_journal", 2, "shift+j"},
        {"enter_combat", 4, "ctrl+alt+Delete"},
        {"invert_mouse", 6, "LeftBracket"},
        {"pitch_up", 8, "Keypad8"},
        {"zoom_in", 8, "'"},
        {"clipping_plane_in", 10, "PageUp"},
        {"toggle_avatar_fly", 12, "ctrl+f"},
        {"recharge_mana", 14, "ctrl+,"},
    };

    CKeymapFile file;
    // The loaded text has headings but no bindings, so every key found later was put there by
    // SetString.
    file.LoadBytes("; key bindings\r\n[MOVEMENT COMMANDS]\r\n[INTERACTION COMMANDS]\r\n[COMBAT COMMANDS]\r\n"
                   "[GENERAL OPTIONS COMMANDS]\r\n[CAMERA CONTROL COMMANDS]\r\n[ENGINE TUNING COMMANDS]\r\n"
                   "[CHEAT COMMANDS]\r\n[CODE TEST COMMANDS]\r\n[DEVELOPMENT CONTROL COMMANDS]\r\n[COMMENTS]\r\n",
                   "");
    for (const auto& row : rows)
        ASSERT_NE(file.SetString(row.command, row.slot, row.keys), CIniFile::Refused) << row.command;
    testsupport::TempDir dir;
    ASSERT_TRUE(file.Save(dir.file("default.kmp")));

    KeymapManager keys;
    // The default key gives only code 0, so a match on a real code must come from the file. The
    // checks compare names and codes, not the category passed here.
    for (const auto& row : rows)
        keys.registerCommand(row.command, nullptr, row.slot / 2, "undefined");
    keys.readFileAt(dir.file("default.kmp"));

    for (const auto& row : rows) {
        // Parsing rewrites its argument, so it works on a copy and row.keys stays intact for the
        // comparisons.
        std::string text = row.keys;
        const std::uint16_t code = parseKeyCombination(text);
        // Code 0 would match the undefined default of any command, so it is ruled out before the
        // lookup.
        ASSERT_NE(code, 0) << row.keys;
        const KeyCommand* command = keys.findCommandByCode(code);
        ASSERT_NE(command, nullptr) << row.keys;
        EXPECT_EQ(command->name, row.command) << row.keys;
        EXPECT_EQ(file.GetString(row.command, row.slot).value_or(""), row.keys);
    }
}

} // namespace
