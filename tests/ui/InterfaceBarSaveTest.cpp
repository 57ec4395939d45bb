// The heads-up bar's block of the processes file.

#include "ui/InterfaceBar.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "core/SaveStream.h"

namespace {

// Saves heads-up bars to temporary files and loads edited copies of the bytes, to pin down the
// block's layout and what a load refuses. saved() turns a bar into a string, a test patches or
// cuts it, and load() feeds it to another bar. Both set up a SaveStreamScope first, since the
// bar's own save() and load() take no file.
std::FILE* fileOf(const std::string& bytes)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

bool load(InterfaceBar& bar, const std::string& bytes)
{
    std::FILE* file = fileOf(bytes);
    SaveStreamScope scope(file);
    const bool read = bar.load();
    std::fclose(file);
    return read;
}

std::string saved(const InterfaceBar& bar)
{
    std::FILE* file = std::tmpfile();
    {
        SaveStreamScope scope(file);
        bar.save();
    }
    // Writing began at the start of the file, so the position after it is the block's length; it
    // must be read before the rewind.
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

TEST(InterfaceBarSave, TheBlockRoundTripsAndOlderVersionsLackTheOrderAndTheSlotSwitch)
{
    InterfaceBar bar;
    bar.setAvailable(InterfaceBar::Journal, true);
    bar.setShown(InterfaceBar::Journal, true);
    bar.setMode(1);
    bar.showSlots(false);
    const std::string bytes = saved(bar);
    // The version fills bytes 0 to 3, the mode starts at 26, the slot switch is byte 30, the noted
    // block runs from 31 to 8222 and ten order bytes end the block.
    ASSERT_EQ(bytes.size(), 8233u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\4\0\0\0", 4));
    // Without gumps the order is the elements' own.
    EXPECT_EQ(bytes.substr(8223), std::string("\0\1\2\3\4\5\6\7\10\11", 10));

    InterfaceBar loaded;
    ASSERT_TRUE(load(loaded, bytes));
    EXPECT_TRUE(loaded.isAvailable(InterfaceBar::Journal));
    EXPECT_TRUE(loaded.isShown(InterfaceBar::Journal));
    EXPECT_EQ(loaded.getMode(), 1);
    EXPECT_EQ(saved(loaded), bytes);

    // Version 3 ends with the noted block.
    std::string three = bytes.substr(0, 8223);
    three[0] = 3;
    InterfaceBar third;
    ASSERT_TRUE(load(third, three));
    EXPECT_EQ(saved(third), bytes);

    // Version 2: the noted block follows the mode; the slot switch keeps its value.
    std::string two = three;
    two[0] = 2;
    two.erase(30, 1);
    InterfaceBar older;
    ASSERT_TRUE(load(older, two));
    EXPECT_EQ(older.getMode(), 1);
    EXPECT_EQ(saved(older)[30], 1);
}

TEST(InterfaceBarSave, AnotherVersionAShortBlockOrAnUnknownModeChangesNothing)
{
    InterfaceBar bar;
    bar.setMode(1);
    std::string good = saved(bar);
    std::string version = good;
    version[0] = 5;
    std::string order = good;
    // The order starts at 8223, so this turns 0, 1, 2 into 0, 0, 2, with one element twice and
    // another missing.
    order[8224] = 0;
    std::string mode = good;
    mode[26] = 3;
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {{"version 5", version},
                   {"short", good.substr(0, 8000)},
                   {"no order", good.substr(0, 8223)},
                   {"mode 3", mode},
                   {"element 0 twice", order}};
    for (const auto& c : refused) {
        InterfaceBar other;
        // The blocks carry mode 1 or 3 and this bar starts with 2, so a load that applied the mode
        // before meeting a fault further on would show.
        other.setMode(2);
        EXPECT_FALSE(load(other, c.bytes)) << c.what;
        EXPECT_EQ(other.getMode(), 2) << c.what;
    }
}

} // namespace
