#pragma once
// Every hook of the game's hook tables by its qualified name, with a check whether the game filled it.

#include <functional>
#include <string>
#include <vector>

namespace hookinventory {

struct HookCheck {
    std::string name;
    std::function<bool()> connected;
};

const std::vector<HookCheck>& hookTableChecks();

} // namespace hookinventory
