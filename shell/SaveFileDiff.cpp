/*
 * Compares two saves' slot files and answers in words what differs, or nothing when they agree.
 * Each file is cut into named regions, which are views into the save's bytes, and the first save's
 * regions look for their partner in the second under the name they have after a load. Unequal
 * partners are then compared by bytes, by the items of a pool or by the items the handle table's
 * rows hold, as RoundTripExceptions decides. The last two ways share one set of pool listings per
 * save, because a handle row is named by the item its pool lists at that position.
 */
#include "shell/SaveFileDiff.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <span>
#include <string_view>

#include "shell/RoundTripExceptions.h"
#include "shell/SaveGameFile.h"
#include "shell/SaveGameManager.h"
#include "world/ItemPoolListing.h"

namespace {

// A named stretch of a slot file.
struct Region {
    std::string name;
    // Points into the save's own string, so regions and the listings' files are valid only while
    // that save is alive and unchanged.
    std::string_view bytes;
};

// The slot file cut into its header fields, thumbnail, the parts of its processes file, its diary
// and its pools; false with why when it does not read as a slot file.
bool cut(const SaveFileDiff::Save& save, std::vector<Region>& regions, std::string& why)
{
    const std::string& bytes = save.bytes;
    // The stream is opened for reading only, so the const_cast never leads to a write into the
    // save's bytes.
    std::FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!file) {
        why = "it cannot be read from memory";
        return false;
    }
    SaveGameHeader header;
    std::vector<SaveGameFile::Member> members;
    // The members are read only after the header, whose processesOffset says where they begin.
    const bool read = SaveGameFile::readHeader(file, header) == SaveGameFile::HeaderResult::Read &&
                      SaveGameFile::readMembers(file, header.processesOffset, members, why);
    std::fclose(file);
    if (!read) {
        // readHeader gives no reason, so an empty why is put down to the header. The caller must
        // therefore pass why in empty.
        if (why.empty())
            why = "its header is damaged";
        return false;
    }
    const std::string_view all(bytes);
    // The thumbnail's region ends where the processes file begins and takes four bytes more than
    // the thumbnail itself. With processesOffset 5000 and a thumbnail of 4000 bytes, the slot
    // header is bytes 0 to 995 and the thumbnail's region 996 to 4999.
    const std::size_t thumbnailAt = std::size_t(header.processesOffset) - header.thumbnail.size() - 4;
    regions.push_back({"the slot header", all.substr(0, thumbnailAt)});
    regions.push_back({"the thumbnail", all.substr(thumbnailAt, std::size_t(header.processesOffset) - thumbnailAt)});
    for (const SaveGameFile::Member& member : members) {
        const std::string_view content = all.substr(std::size_t(member.offset), member.length);
        if (member.map == SaveGameFile::Member::Diary) {
            regions.push_back({"diary.txt", content});
        } else if (member.map >= 0) {
            regions.push_back({"the item pool of map " + std::to_string(member.map), content});
        } else {
            // A member that is neither the diary nor has a map number of 0 or more is cut as the
            // processes file. The layout's offsets count from the start of that content, and must
            // ascend, since each part ends where the next begins. With parts at 8 and 100 in 150
            // bytes, the version words are 0 to 7 and the parts 8 to 99 and 100 to 149. Without
            // parts the whole content counts as version words.
            const std::vector<ProcessesLayout::Part>& parts = save.layout;
            const std::size_t firstPart = parts.empty() ? content.size() : std::min<std::size_t>(parts[0].offset, content.size());
            regions.push_back({"processes.dat: the version words", content.substr(0, firstPart)});
            for (std::size_t i = 0; i < parts.size(); ++i) {
                // Held to the content's size, since substr throws when it starts past the end.
                const std::size_t from = std::min<std::size_t>(parts[i].offset, content.size());
                const std::size_t to =
                    i + 1 < parts.size() ? std::min<std::size_t>(parts[i + 1].offset, content.size()) : content.size();
                regions.push_back({"processes.dat: " + parts[i].name, content.substr(from, to - from)});
            }
        }
    }
    return true;
}

std::string firstDifference(std::string_view a, std::string_view b)
{
    // Counts from the region's start, not the file's. When one text is the beginning of the other,
    // the answer is the shorter one's length. Callers pass only texts that differ.
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    std::string text = "differs from byte " + std::to_string(at);
    if (a.size() != b.size())
        text += " (" + std::to_string(a.size()) + " bytes, then " + std::to_string(b.size()) + ")";
    return text;
}

// The item handle table's record: a header of 12 bytes, then rows of count, map and position.
constexpr std::size_t HandleHeader = 12;
constexpr std::size_t HandleRow = 12;

std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Puts the word together from its highest byte down, so 02 01 00 00 gives 258. The cast keeps a
// char of 0x80 or more from being sign-extended over the bytes already gathered. The caller makes
// sure that four bytes stand at the offset.
std::uint32_t u32At(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + std::size_t(i)]);
    return value;
}

// Up to Shown lines of a list, then how many more.
void appendSome(std::vector<std::string>& lines, const std::string& lead, const std::vector<std::string>& items)
{
    // Five items give three lines and then "and 2 more".
    constexpr std::size_t Shown = 3;
    for (std::size_t i = 0; i < items.size() && i < Shown; ++i)
        lines.push_back(lead + items[i]);
    if (items.size() > Shown)
        lines.push_back(lead + "and " + std::to_string(items.size() - Shown) + " more");
}

// A pool file's items: their lines, sorted, and each by its record's offset.
struct PoolListing {
    bool read = false;
    std::string why;
    // Must be sorted, since comparePools runs set_difference over them.
    std::vector<std::string> lines;
    std::map<std::uint32_t, std::string> byOffset;
};

// The listings of a save's pools by map number, each made once when first asked for.
class PoolItems {
public:
    // The pools of the regions, and the records the handle table holds in each.
    explicit PoolItems(const std::vector<Region>& regions)
    {
        const std::string prefix = "the item pool of map ";
        for (const Region& region : regions) {
            if (region.name.starts_with(prefix))
                files_[std::stoi(region.name.substr(prefix.size()))] = region.bytes;
            // The rows are gathered here, before a pool is listed, because the listing takes the
            // positions held in its map. A position of 0 or less names no record. Bytes too few
            // for a whole row are passed over: in a table of 40 bytes, rows are read at 12 and 24
            // and the last four bytes are left.
            if (RoundTripExceptions::comparisonOf(region.name) == RoundTripExceptions::Comparison::RowsByItem)
                for (std::size_t at = HandleHeader; at + HandleRow <= region.bytes.size(); at += HandleRow)
                    if (const auto position = static_cast<std::int32_t>(u32At(region.bytes, at + 8)); position > 0)
                        held_[static_cast<std::int32_t>(u32At(region.bytes, at + 4))].push_back(std::uint32_t(position));
        }
    }
    const PoolListing* of(int map)
    {
        const auto file = files_.find(map);
        if (file == files_.end())
            return nullptr;
        // A pool that failed to list keeps its entry too, so it is not tried again. The pointer
        // answered stays valid when other maps are listed later, as std::map does not move its
        // entries.
        auto [listing, made] = listings_.try_emplace(map);
        if (made)
            listing->second.read = ItemPoolListing::list(bytesOf(file->second), listing->second.lines,
                                                         listing->second.why, &listing->second.byOffset, held_[map]);
        return &listing->second;
    }

private:
    std::map<int, std::string_view> files_;
    std::map<int, std::vector<std::uint32_t>> held_;
    std::map<int, PoolListing> listings_;
};

int mapOfPool(const std::string& name)
{
    // Only for names that cut gave to a pool; std::stoi throws when no number follows the prefix.
    return std::stoi(name.substr(std::string("the item pool of map ").size()));
}

// The items of two pool files, whichever records they lie in.
void comparePools(const std::string& name, PoolItems& firstPools, PoolItems& secondPools, std::vector<std::string>& lines)
{
    const PoolListing* first = firstPools.of(mapOfPool(name));
    const PoolListing* second = secondPools.of(mapOfPool(name));
    // A pool that cannot be listed is reported as a difference, so that it does not pass for an
    // equal one.
    if (!first || !second || !first->read || !second->read) {
        lines.push_back(name + " does not read");
        return;
    }
    // Alike lines are counted, not merged: three in the first save and two in the second give one
    // gone. An item whose line changed shows up as one gone and one new.
    std::vector<std::string> gone, added;
    std::set_difference(first->lines.begin(), first->lines.end(), second->lines.begin(), second->lines.end(),
                        std::back_inserter(gone));
    std::set_difference(second->lines.begin(), second->lines.end(), first->lines.begin(), first->lines.end(),
                        std::back_inserter(added));
    appendSome(lines, name + ": gone ", gone);
    appendSome(lines, name + ": new ", added);
}

// A handle row's record: the item it holds as its pool lists it, or the bare position.
std::string rowItem(PoolItems& pools, std::int32_t map, std::int32_t position)
{
    // The item's text, not its position, becomes the key, so that an item whose record moved
    // between the saves still matches itself.
    const PoolListing* pool = position > 0 ? pools.of(map) : nullptr;
    if (!pool)
        return "position " + std::to_string(position);
    const auto item = pool->byOffset.find(std::uint32_t(position));
    return item == pool->byOffset.end() ? "no item at " + std::to_string(position) : item->second;
}

// The handle tables' live rows, matched by the item each holds whichever row it is: the items whose
// rows hold other counts, and the rows only one table has.
void compareHandleRows(const std::string& name, std::string_view a, std::string_view b, PoolItems& firstPools,
                       PoolItems& secondPools, std::vector<std::string>& lines)
{
    using Counts = std::map<std::string, std::vector<std::int32_t>>;
    // Several rows can hold items that are listed alike, so a key keeps a list of counts.
    auto rows = [](std::string_view table, PoolItems& pools) {
        Counts counts;
        for (std::size_t at = HandleHeader; at + HandleRow <= table.size(); at += HandleRow) {
            const auto map = static_cast<std::int32_t>(u32At(table, at + 4));
            if (map != -1)
                counts["map " + std::to_string(map) + " " + rowItem(pools, map, static_cast<std::int32_t>(u32At(table, at + 8)))]
                    .push_back(static_cast<std::int32_t>(u32At(table, at)));
        }
        // Sorted so that the order of the rows makes no difference: counts 2 and 1 in one table
        // equal 1 and 2 in the other.
        for (auto& [item, list] : counts)
            std::sort(list.begin(), list.end());
        return counts;
    };
    auto text = [](const std::vector<std::int32_t>& counts) {
        std::string words;
        for (const std::int32_t count : counts)
            words += (words.empty() ? "" : ",") + std::to_string(count);
        return words;
    };
    // Each table is read with its own save's pools, since a position means something only in the
    // pool file saved with it.
    const Counts first = rows(a, firstPools), second = rows(b, secondPools);
    std::vector<std::string> recounted, gone, added;
    for (const auto& [item, counts] : first) {
        const auto other = second.find(item);
        if (other == second.end())
            gone.push_back("count " + text(counts) + " " + item);
        else if (other->second != counts)
            recounted.push_back("count " + text(counts) + " then " + text(other->second) + " " + item);
    }
    for (const auto& [item, counts] : second)
        if (!first.count(item))
            added.push_back("count " + text(counts) + " " + item);
    auto summary = [&](const std::vector<std::string>& items, const char* what) {
        // The number is of distinct item texts, not of rows: two rows under one text count once.
        if (!items.empty())
            lines.push_back(name + ": " + std::to_string(items.size()) + " " + what + " (the first: " + items.front() + ")");
    };
    summary(recounted, "items held by other counts");
    summary(gone, "items no longer held");
    summary(added, "items newly held");
}

// The region's bytes with the stretches that change by design cleared.
std::string masked(const std::string& name, std::string_view bytes)
{
    // Clearing instead of cutting out keeps the length, so the byte that firstDifference names is
    // still the place in the real region.
    std::string copy(bytes);
    for (const RoundTripExceptions::Stretch& stretch : RoundTripExceptions::changingBytes(name, copy.size()))
        std::fill_n(copy.begin() + std::ptrdiff_t(stretch.offset), stretch.size, '\0');
    return copy;
}

} // namespace

std::vector<std::string> SaveFileDiff::differences(const Save& first, const Save& second)
{
    // Equal files are not cut at all, so two equal saves give no differences even if neither would
    // read as a slot file.
    if (first.bytes == second.bytes)
        return {};
    std::vector<Region> before, after;
    std::string why;
    if (!cut(first, before, why))
        return {"the first save does not read: " + why};
    if (!cut(second, after, why))
        return {"the second save does not read: " + why};
    // Holds the second save's regions that have no partner yet; what is left after the loop is
    // only in the second save.
    std::map<std::string, std::string_view> later;
    for (const Region& region : after)
        later.emplace(region.name, region.bytes);
    std::vector<std::string> lines;
    PoolItems firstPools(before), secondPools(after);
    for (const Region& region : before) {
        const auto found = later.find(RoundTripExceptions::regionAfterLoad(region.name));
        if (found == later.end()) {
            lines.push_back(region.name + " is only in the first save");
            continue;
        }
        const std::string_view other = found->second;
        // The view copied above points into the save's bytes, not into the map, so it outlives the
        // erased entry.
        later.erase(found);
        if (other == region.bytes)
            continue;
        switch (RoundTripExceptions::comparisonOf(region.name)) {
        case RoundTripExceptions::Comparison::ItemsOfPool:
            comparePools(region.name, firstPools, secondPools, lines);
            break;
        case RoundTripExceptions::Comparison::RowsByItem:
            compareHandleRows(region.name, region.bytes, other, firstPools, secondPools, lines);
            break;
        case RoundTripExceptions::Comparison::Bytes:
            // Both sides are masked under the first save's name for the region, even where the
            // second save calls it otherwise. Regions that differ only in the cleared stretches
            // add no line.
            if (const std::string a = masked(region.name, region.bytes), b = masked(region.name, other); a != b)
                lines.push_back(region.name + " " + firstDifference(a, b));
            break;
        }
    }
    // Goes through the regions instead of the map, so these lines come in the file's order and not
    // by name.
    for (const Region& region : after)
        if (later.count(region.name))
            lines.push_back(region.name + " is only in the second save");
    return lines;
}
