/*
 * Serialises a road network into one byte buffer and writes that to disk. Nodes go straight into
 * the output, while edges are gathered in a block of their own because its size is stored ahead of
 * it. An edge without a length gets one from polylineLength, which finds node positions through
 * nodeOf.
 */
#include "tools/HighwayWriter.h"

#include "core/detail/LittleEndian.h"

#include <cmath>
#include <fstream>

namespace {

// Matches the stored number, not the position in the list; the first match wins, and an unknown
// number gives null.
const HighwayWriterNode* nodeOf(const std::vector<HighwayWriterNode>& nodes, std::int32_t number)
{
    for (const HighwayWriterNode& node : nodes)
        if (node.number == number)
            return &node;
    return nullptr;
}

// Adds up the straight segments and drops the fraction only at the end: (0, 0) to (3, 4) to (3,
// 10) gives 5 + 6 = 11.
std::int32_t polylineLength(const std::vector<HighwayWriterNode>& nodes, const HighwayWriterEdge& edge)
{
    double total = 0.0;
    const HighwayWriterNode* previous = nodeOf(nodes, edge.from);
    for (std::uint16_t point : edge.points) {
        const HighwayWriterNode* next = nodeOf(nodes, point);
        if (previous && next)
            total += std::hypot(double(next->x - previous->x), double(next->y - previous->y));
        // This may become null, so an unknown node leaves out the segments on both sides of it.
        previous = next;
    }
    return static_cast<std::int32_t>(total);
}

} // namespace

std::vector<std::uint8_t> HighwayWriter::bytes(const std::vector<HighwayWriterNode>& nodes,
                                               const std::vector<HighwayWriterEdge>& edges)
{
    std::vector<std::uint8_t> out;
    detail::appendU32(out, static_cast<std::uint32_t>(nodes.size()));
    detail::appendU32(out, static_cast<std::uint32_t>(edges.size()));
    for (const HighwayWriterNode& node : nodes) {
        detail::appendU32(out, static_cast<std::uint32_t>(node.number));
        detail::appendU32(out, static_cast<std::uint32_t>(node.x));
        detail::appendU32(out, static_cast<std::uint32_t>(node.y));
    }
    std::vector<std::uint8_t> block;
    for (const HighwayWriterEdge& edge : edges) {
        detail::appendU16(block, edge.from);
        detail::appendU16(block, edge.to);
        detail::appendU16(block, static_cast<std::uint16_t>(edge.points.size()));
        detail::appendU32(block, static_cast<std::uint32_t>(edge.length != 0 ? edge.length : polylineLength(nodes, edge)));
        for (std::uint16_t point : edge.points)
            detail::appendU16(block, point);
    }
    detail::appendU32(out, static_cast<std::uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

bool HighwayWriter::write(const std::string& path, const std::vector<HighwayWriterNode>& nodes,
                          const std::vector<HighwayWriterEdge>& edges)
{
    const std::vector<std::uint8_t> data = bytes(nodes, edges);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // After a failed open the write does nothing and the stream stays failed, so one test covers
    // both.
    return static_cast<bool>(file);
}
