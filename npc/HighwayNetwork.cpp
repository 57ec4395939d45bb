/*
 * Loads a road network into a node list and an edge list and answers lookups by linear search.
 * readFile takes the file in whole and hands its bytes to read, which checks each count and size
 * against the bytes left before relying on it. Nodes are stored before the edges, because every
 * edge is checked against them through findNode. A bad count or block size leaves the network
 * empty, while a bad edge costs only that edge or the ones from it on.
 */
#include "npc/HighwayNetwork.h"

#include <cstdarg>
#include <cstdio>

#include "core/File.h"
#include "core/FileProblems.h"
#include "core/detail/LittleEndian.h"

namespace {

// Stored sizes: three int32 make 12, three uint16 and an int32 make 10. They are unrelated to
// sizeof of the structs in memory.
constexpr std::size_t nodeSize = 12;
constexpr std::size_t edgeHeaderSize = 10;

// Reports the file named source as damaged, with the reason formatted from format.
[[gnu::format(printf, 2, 3)]] void damaged(const std::string& source, const char* format, ...)
{
    char reason[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    FileProblems::report(source, std::string("is damaged: ") + reason);
}

} // namespace

bool HighwayNetwork::read(std::span<const std::uint8_t> bytes, const std::string& source)
{
    nodes_.clear();
    edges_.clear();
    if (bytes.size() < 8) {
        damaged(source, "it is shorter than its two counts");
        return false;
    }
    const std::int32_t nodeCount = detail::loadI32(bytes.data());
    const std::int32_t edgeCount = detail::loadI32(bytes.data() + 4);
    if (nodeCount < 0 || edgeCount < 0) {
        damaged(source, "negative counts (%d nodes, %d edges)", nodeCount, edgeCount);
        return false;
    }
    std::size_t at = 8;
    // Computed in 64 bits so a huge count cannot wrap; the 4 is the block size field that follows.
    // Two nodes need 2 * 12 + 4 = 28 bytes after the counts, so 36 in all.
    if (static_cast<std::uint64_t>(nodeCount) * nodeSize + 4 > bytes.size() - at) {
        damaged(source, "%d nodes run past the file's %zu bytes", nodeCount, bytes.size());
        return false;
    }
    nodes_.reserve(static_cast<std::size_t>(nodeCount));
    for (std::int32_t i = 0; i < nodeCount; ++i, at += nodeSize)
        nodes_.push_back({detail::loadI32(bytes.data() + at), detail::loadI32(bytes.data() + at + 4),
                          detail::loadI32(bytes.data() + at + 8)});
    const std::uint32_t blockSize = detail::loadU32(bytes.data() + at);
    at += 4;
    if (blockSize > bytes.size() - at) {
        damaged(source, "edge block of %u bytes runs past the file's %zu bytes", blockSize, bytes.size());
        // The nodes are already stored here, and a refused file must leave nothing behind.
        nodes_.clear();
        return false;
    }
    std::span<const std::uint8_t> block = bytes.subspan(at, blockSize);
    std::size_t pos = 0;
    for (std::int32_t i = 0; i < edgeCount; ++i) {
        // pos never passes the block's end, so the subtraction cannot wrap. A cut-off edge ends
        // the loop because the start of the next one is unknown; the edges kept so far stay and
        // read still returns true.
        if (block.size() - pos < edgeHeaderSize) {
            damaged(source, "edges %d to %d run past the edge block", i, edgeCount - 1);
            break;
        }
        const std::uint8_t* p = block.data() + pos;
        HighwayEdge edge;
        edge.from = detail::loadU16(p);
        edge.to = detail::loadU16(p + 2);
        const std::uint16_t pointCount = detail::loadU16(p + 4);
        edge.length = detail::loadI32(p + 6);
        pos += edgeHeaderSize;
        if (block.size() - pos < std::size_t{pointCount} * 2) {
            damaged(source, "edges %d to %d run past the edge block", i, edgeCount - 1);
            break;
        }
        edge.points.reserve(pointCount);
        for (std::uint16_t k = 0; k < pointCount; ++k, pos += 2)
            edge.points.push_back(detail::loadU16(block.data() + pos));
        // pos already stands past this edge's points, so dropping it below leaves the next edge
        // readable.
        bool known = findNode(edge.from) >= 0 && findNode(edge.to) >= 0;
        for (std::uint16_t point : edge.points)
            known = known && findNode(point) >= 0;
        // Emptiness is tested first, since back() on an empty vector is undefined.
        if (edge.points.empty() || edge.points.back() != edge.to || !known) {
            damaged(source, "edge %d (%d to %d) %s; dropped", i, edge.from, edge.to,
                       edge.points.empty()           ? "has no points"
                       : edge.points.back() != edge.to ? "does not end at its to-node"
                                                       : "names a node not in the network");
            continue;
        }
        edges_.push_back(std::move(edge));
    }
    return true;
}

bool HighwayNetwork::readFile(const std::string& path)
{
    // Cleared here as well, because the failures below return before read is reached.
    nodes_.clear();
    edges_.clear();
    // A regular file only: nothing waits on a FIFO in its place.
    File file;
    if (!FileProblems::checkReadable(path) ||
        !file.open(path.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL))
        return false;
    std::vector<std::uint8_t> bytes(file.size());
    if (file.read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0) != bytes.size()) {
        FileProblems::report(path, "cannot be read whole");
        return false;
    }
    return read(bytes, path);
}

int HighwayNetwork::findNode(std::int32_t number) const
{
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].number == number)
            return static_cast<int>(i);
    }
    return -1;
}

// Takes node numbers, not indices, and is directed: an edge from 3 to 5 is not found as 5 to 3.
// The first match wins.
int HighwayNetwork::findEdge(std::int32_t from, std::int32_t to) const
{
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        if (edges_[i].from == from && edges_[i].to == to)
            return static_cast<int>(i);
    }
    return -1;
}

std::int32_t HighwayNetwork::edgeLength(std::int32_t from, std::int32_t to) const
{
    const int index = findEdge(from, to);
    return index < 0 ? -1 : edges_[static_cast<std::size_t>(index)].length;
}
