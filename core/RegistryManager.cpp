/*
 * Parses text of numbers and names into a list of entries and finds a number by name through hash
 * buckets that hold indexes into that list. Loading empties both and refills them through add;
 * lookUp then upper-cases its name, hashes it with the same bucketOf and scans one bucket. The
 * constructor publishes the object in the global pointer and loads at once.
 */
#include "core/RegistryManager.h"

#include "core/FileProblems.h"

#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>

RegistryManager* registryManager = nullptr;

namespace {

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

} // namespace

RegistryManager::RegistryManager(std::string path) : path_(std::move(path))
{
    registryManager = this;
    load();
}

RegistryManager::~RegistryManager()
{
    // A later manager may have taken over the global, and its pointer must stay.
    if (registryManager == this)
        registryManager = nullptr;
}

std::uint32_t RegistryManager::bucketOf(std::string_view name)
{
    std::uint32_t sum = 0;
    int shift = 0;
    for (char c : name) {
        // Bytes from 0x80 up widen to negative values and so lower the sum, wrapping at 32 bits.
        // "AB" gives 65 + (66 << 4) = 1121, and 1121 % 53 = bucket 8.
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))) << shift;
        shift = (shift + 4) % 16;
    }
    return sum % BucketCount;
}

void RegistryManager::load()
{
    // Clears the old entries first, so each early return below leaves an empty registry.
    loadText({});
    if (path_.empty() || !FileProblems::checkReadable(path_))
        return;
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    loadText(text);
}

void RegistryManager::loadText(std::string_view text)
{
    entries_.clear();
    for (auto& bucket : buckets_)
        bucket.clear();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        if (text[pos] == '/') {
            const std::size_t lf = text.find('\n', pos);
            if (lf == std::string_view::npos)
                break;
            pos = lf + 1;
            continue;
        }
        // The number, as formatted input reads it: white space (line breaks too), a sign, digits.
        std::size_t at = pos;
        while (at < size && isSpace(text[at]))
            ++at;
        bool negative = false;
        if (at < size && (text[at] == '+' || text[at] == '-'))
            negative = text[at++] == '-';
        long long number = 0;
        bool digits = false;
        while (at < size && text[at] >= '0' && text[at] <= '9') {
            digits = true;
            // Digits past INT_MAX are skipped without being added, so a long run cannot overflow;
            // the value stays above INT_MAX and the pair is dropped below.
            if (number <= INT_MAX)
                number = number * 10 + (text[at] - '0');
            ++at;
        }
        if (!digits)
            number = 0;
        if (negative)
            number = -number;
        // The name runs from after the first blank, on this line or a later one, to the end of its
        // line: CR, LF or the file end. Without a blank no name follows.
        const std::size_t blank = text.find(' ', pos);
        if (blank == std::string_view::npos)
            break;
        const std::size_t nameStart = blank + 1;
        const std::size_t nameEnd = std::min(text.find_first_of("\r\n", nameStart), size);
        std::string_view name = text.substr(nameStart, nameEnd - nameStart);
        if (name.size() > MaxName)
            name = name.substr(0, MaxName);
        if (number > 0 && number <= INT_MAX)
            add(upper(name), static_cast<std::int32_t>(number));
        // Steps over CR LF as one line end, else over one character; at the end of the text pos
        // passes size and the loop stops.
        pos = nameEnd + (nameEnd < size && text.compare(nameEnd, 2, "\r\n") == 0 ? 2 : 1);
    }
}

void RegistryManager::add(std::string name, std::int32_t number)
{
    // Hashed before the move below, which leaves name without dependable text.
    const std::uint32_t bucket = bucketOf(name);
    entries_.push_back({std::move(name), number});
    buckets_[bucket].push_back(static_cast<std::uint32_t>(entries_.size() - 1));
}

int RegistryManager::lookUp(const char* name) const
{
    if (!name)
        return 0;
    const std::string key = upper(name);
    const auto& bucket = buckets_[bucketOf(key)];
    // Indexes were appended in file order, so walking backwards meets the latest duplicate first.
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
        const Entry& entry = entries_[*it];
        if (entry.name == key)
            return entry.number;
    }
    return 0;
}
