#pragma once
// The road network of highway.dat: numbered nodes at world positions and the edges between them,
// each a list of the nodes its road passes in walking order, ending at its to-node.
//
// Stored form (little-endian): int32 node count, int32 edge count, the nodes (int32 number, x, y),
// uint32 edge block size, then the edges back to back: uint16 from, uint16 to, uint16 point count,
// int32 length, the points (uint16 node numbers).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct HighwayNode {
    std::int32_t number = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct HighwayEdge {
    std::uint16_t from = 0;
    std::uint16_t to = 0;
    std::int32_t length = 0;
    std::vector<std::uint16_t> points;  // never empty; the last is to
};

class HighwayNetwork {
public:
    // Replaces the network by the one in bytes. Counts that run past the bytes or are negative
    // refuse the whole file (empty network, false). Edges are kept only when whole within the
    // edge block and the bytes, with at least one point, every node number (from, to, each point)
    // in the network and the last point the to-node; others are dropped. Each problem is reported
    // (FileProblems) with source as the file's name.
    bool read(std::span<const std::uint8_t> bytes, const std::string& source);
    // Reads the regular file at path; false with an empty network when it cannot be read or is
    // refused. Why it cannot be read is reported unless it is missing.
    bool readFile(const std::string& path);

    const std::vector<HighwayNode>& nodes() const { return nodes_; }
    const std::vector<HighwayEdge>& edges() const { return edges_; }

    // Index of the node with that number, or -1.
    int findNode(std::int32_t number) const;
    // Index of the edge from one node number to another, or -1.
    int findEdge(std::int32_t from, std::int32_t to) const;
    // The length of that edge, or -1 when there is none.
    std::int32_t edgeLength(std::int32_t from, std::int32_t to) const;

private:
    std::vector<HighwayNode> nodes_;
    std::vector<HighwayEdge> edges_;
};
