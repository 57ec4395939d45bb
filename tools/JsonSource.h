#pragma once
// Checked reading of the sample data's JSON sources: a refused source throws SourceError whose
// text names the offending entry ("maps[2].width: 40 is outside 16..1024").

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace jsonsource {

using Json = nlohmann::json;

// A refused source; the text names the entry.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& where, const std::string& what)
{
    throw SourceError(where + ": " + what);
}

inline const Json& field(const Json& object, const char* key, const std::string& where)
{
    if (!object.is_object())
        fail(where, "is not an object");
    const auto found = object.find(key);
    if (found == object.end())
        fail(where, std::string("lacks \"") + key + "\"");
    return *found;
}

inline int integer(const Json& value, const std::string& where, int low, int high)
{
    if (!value.is_number_integer())
        fail(where, "is not a whole number");
    const long long n = value.get<long long>();
    if (n < low || n > high)
        fail(where, std::to_string(n) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return static_cast<int>(n);
}

inline int integer(const Json& object, const char* key, const std::string& where, int low, int high)
{
    return integer(field(object, key, where), where + "." + key, low, high);
}

inline int optionalInteger(const Json& object, const char* key, const std::string& where, int low, int high,
                           int fallback)
{
    return object.contains(key) ? integer(object, key, where, low, high) : fallback;
}

// The trigger script ids of an entry's optional "triggers" list (up to four, for trigger codes 0
// to 3 in order; 0 runs none); all 0 without the list.
inline std::array<int, 4> triggerIds(const Json& entry, const std::string& where)
{
    std::array<int, 4> ids{};
    if (!entry.contains("triggers"))
        return ids;
    const Json& list = entry["triggers"];
    if (!list.is_array())
        fail(where + ".triggers", "is not a list");
    if (list.size() > ids.size())
        fail(where + ".triggers", "names more than four scripts");
    for (std::size_t t = 0; t < list.size(); ++t) {
        if (!list[t].is_number_integer() || list[t].get<long long>() < 0 || list[t].get<long long>() > 65535)
            fail(where + ".triggers", "holds a script id outside 0..65535");
        ids[t] = list[t].get<int>();
    }
    return ids;
}

// The whole text of a source file; false, with "<path>: cannot be read" in error, when it cannot be.
inline bool readSource(const std::string& path, std::string& text, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

} // namespace jsonsource
