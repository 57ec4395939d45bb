#pragma once
// The game's host interfaces and, for each method that has a default, whether the game's class
// overrides it (decided by the compiler from the method's declaring class).

#include <string>
#include <vector>

namespace hookinventory {

struct HostInterface {
    std::string name;
    std::string header;    // relative to the source root
    std::string gameClass; // the class the game installs
};

struct HostMethodCheck {
    std::string name; // "BookHost::createModel"
    bool overridden;
};

const std::vector<HostInterface>& hostInterfaces();
const std::vector<HostMethodCheck>& hostMethodChecks();

} // namespace hookinventory
