#pragma once
// Reads the game's hooks out of its sources: every variable or data member that holds a function
// for a higher layer to fill (a function pointer, a type alias of one, a std::function), each
// named with its class and namespace scopes ("TalkWorld::frameMs", "beast::tickSource").

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hookinventory {

// The subsystem folders of the game under the source root.
const std::vector<std::string>& gameFolders();

// The paths of the .h and .cpp files under the game folders of root, relative to root, sorted.
std::vector<std::string> gameSources(const std::string& root);

// What one source tells about the others: gathered over every source before any is parsed.
struct SourceFacts {
    // Types that hold a function, by qualified name ("QOAnimCon::TickSource", "LogSink"): aliases
    // of function pointers (using or typedef) and of std::function.
    std::set<std::string> hookTypes;
    // Classes the game keeps one object of, by each qualified name their declaration may mean: the
    // type of a variable at namespace scope or of a static member, or the reference a function
    // without parameters answers ("MechanismHooks& get()").
    std::set<std::string> heldTypes;
    // Data members a setter (a function named set...) assigns, by class: "WorldView::beforeWorld_".
    std::set<std::string> storedMembers;
    // The class of each public data member that holds an object or points to one: {"GameApp", "WorldView"}.
    std::vector<std::pair<std::string, std::string>> memberTypes;
};

// Adds what the source tells; a header tells which classes are held.
void gatherFacts(std::string_view source, bool header, SourceFacts& facts);
// Once every source is gathered: a class held by a public member of a held class is held too.
void settleFacts(SourceFacts& facts);

// The hooks the source declares, given the facts of every source:
// - variables at namespace scope and static members that hold a function, in .h and .cpp files;
//   one a .cpp file keeps behind a setter is named after the setter's class
//   ("ItemPagePool::playingQuery");
// - data members that hold a function, of a class the game keeps one object of, or stored by a
//   setter.
// Not hooks: parameters and locals (they live for one call); constants and arrays (filled where
// they are written); the members of any other class (each object's own, given by whoever makes the
// object: a table's rows, a dialog's handler, a process's clock).
std::vector<std::string> parseHooks(std::string_view source, const SourceFacts& facts);

} // namespace hookinventory
