#include "shell/InstalledHooks.h"

#include <gtest/gtest.h>

namespace installedhookstest {

bool yes() { return true; }
bool no() { return false; }

} // namespace installedhookstest

// The check the game runs after start-up names each empty hook that the list of defaults does not
// name, and never one that is filled or holds a default of its own.
TEST(InstalledHooks, NamesTheEmptyHooksNotListed)
{
    using namespace installedhookstest;
    const InstalledHook hooks[] = {
        {"Table::filled", yes}, {"Table::empty", no}, {"Table::listed", no}, {"Clocked::ownDefault", nullptr},
        {"freeHook", no},
    };
    const DefaultedHook defaulted[] = {
        {"Table", "listed", "a table's hook the game leaves empty on purpose"},
        {"", "freeHook", "a hook at namespace scope the game leaves empty on purpose"},
    };
    EXPECT_EQ(emptyHooks(hooks, defaulted), std::vector<std::string>{"Table::empty"});
    EXPECT_EQ(emptyHooks(hooks, {}), (std::vector<std::string>{"Table::empty", "Table::listed", "freeHook"}));
    EXPECT_EQ(emptyHookLine("Table::empty"), "hooks: Table::empty is empty");
}
