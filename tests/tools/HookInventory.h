#pragma once
// Reads the game's hook tables and host interfaces out of its headers: the function-pointer
// members and variables that start as nullptr, and the virtual methods of a class, each named
// with its class and namespace scopes ("TalkWorld::frameMs", "beast::tickSource").

#include <string>
#include <string_view>
#include <vector>

namespace hookinventory {

// The subsystem folders of the game under the source root.
const std::vector<std::string>& gameFolders();

// The paths of the .h files under the game folders of root, relative to root, sorted.
std::vector<std::string> gameHeaders(const std::string& root);

struct Declarations {
    // Function pointers declared "= nullptr" at a class or namespace scope (not parameters, not locals).
    std::vector<std::string> hooks;
    // Virtual methods other than destructors, by class: "BookHost::createModel"; pure ones apart.
    std::vector<std::string> virtuals;
    std::vector<std::string> pureVirtuals;
    // Classes and structs that declare a virtual method other than a destructor.
    std::vector<std::string> interfaces;
};

Declarations parseHeader(std::string_view text);

} // namespace hookinventory
