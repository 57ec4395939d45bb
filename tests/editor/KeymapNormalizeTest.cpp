/*
 * Checks the clean-up that brings hand-written keymap lines into the spaced form that command
 * lookups match. It covers single lines, whole texts, a load that normalizes in memory and a call
 * that rewrites the file.
 */
#include "editor/CKeymapFile.h"
#include "editor/NormalizeKeymapFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(KeymapNormalize, LinesTakeTheCanonicalForm)
{
    // Blanks around "+" go and a trailing comment is cut, but case is kept. Lines starting with
    // ";" or "[" pass unchanged, and so does "W=jump". The cut comes first in "ctrl+; = jump",
    // leaving "ctrl+".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Ctrl + W   =   jump ; a comment", "Ctrl+W = jump"},
        {"W=jump", "W=jump"},
        {"\tshift\t+\tq\t=\tforward\t", "shift+q = forward"},
        {"; comment  =  kept", "; comment  =  kept"},
        {"[MOVEMENT COMMANDS] ; x", "[MOVEMENT COMMANDS] ; x"},
        {"ctrl+; = jump", "ctrl+"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeKeymapLine(c.in), c.out) << c.in;
    EXPECT_EQ(NormalizeKeymapText("a  =  b\nc = d"), "a = b\r\nc = d\r\n");
}

TEST(KeymapNormalize, W_EqualsJumpMatchesNoCommandBeforeOrAfter)
{
    CKeymapFile file;
    file.LoadBytes(NormalizeKeymapText("[MOVEMENT COMMANDS]\nW=move_forward\nW = move_back\n"), "k");
    // Normalizing adds no blanks to "W=move_forward", so the lookup still misses it.
    EXPECT_EQ(file.GetString("move_forward", 0), std::nullopt);
    EXPECT_EQ(file.GetString("move_back", 0), "W");
}

TEST(KeymapNormalize, LoadNormalizesInMemoryAndLeavesTheFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("Default.kmp");
    testsupport::writeWholeFile(path, "[MOVEMENT COMMANDS]\nshift + w   =  forward ;run\n");
    CKeymapFile file;
    ASSERT_TRUE(file.LoadNormalized(path));
    EXPECT_EQ(file.GetString("forward", 0), "shift+w");
    // Loading must not write: the disk text changes just through the explicit call below.
    EXPECT_EQ(testsupport::readWholeFile(path), "[MOVEMENT COMMANDS]\nshift + w   =  forward ;run\n");
    ASSERT_TRUE(NormalizeKeymapFile(path));
    EXPECT_EQ(testsupport::readWholeFile(path), "[MOVEMENT COMMANDS]\r\nshift+w = forward\r\n");
    EXPECT_FALSE(NormalizeKeymapFile(dir.file("none.kmp")));
}

} // namespace
